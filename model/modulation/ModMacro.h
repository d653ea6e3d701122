#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "platform/coding/CodingFwd.h"
#include "platform/observe/ObservableObject.h"
#include "platform/uuid/UUID.h"

namespace quillora {

class FloatValue;

// A project-wide macro knob ("Global n"). Its own mappable value lets a controller drive it;
// mapped parameters read `renderedValue`, which the project's per-frame step keeps current.
class ModMacro : public ObservableObject {
public:
    ModMacro(std::string name, float value);
    ~ModMacro() override;

    // New at every creation and load; never stored.
    UUID id = UUID::random();

    float value() const { return value_; }
    // Stores the knob value, then hands it to the rendered value and, unless a MIDI controller
    // drives it, to the macro's own value.
    void setValue(float value);
    // The same for a macro that no other thread can reach yet (one being read): its MIDI value
    // takes it at once, so a save in the same turn writes it.
    void setValueWhileUnshared(float value);
    const std::string& name() const { return name_; }
    void setName(std::string name);

    float renderedValue() const { return renderedValue_.load(std::memory_order_relaxed); }
    void setRenderedValue(float value) { renderedValue_.store(value, std::memory_order_relaxed); }
    const std::shared_ptr<FloatValue>& midiValue() const { return midiValue_; }

    // "name" and "value" required; "midiValue" optional.
    static std::shared_ptr<ModMacro> decode(const Decoder& decoder);
    void encode(Encoder& encoder) const;
    // The same form without "midiValue", and without the name when it is longer than
    // limits::maximumLegacyMacroNameBytes: the copy kept under the older keys for older readers.
    void encodeLegacyCopy(Encoder& encoder) const;

private:
    void valueDidSet();
    float storedValue() const;

    float value_;
    std::string name_;
    std::atomic<float> renderedValue_;
    std::shared_ptr<FloatValue> midiValue_;
};

template <>
struct Coding<ModMacro> {
    static std::string typeName() { return "ModMacro"; }
    static std::shared_ptr<ModMacro> decode(const Decoder& decoder) { return ModMacro::decode(decoder); }
    static void encode(Encoder& encoder, const ModMacro& macro) { macro.encode(encoder); }
};

}  // namespace quillora
