#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "platform/coding/CodingFwd.h"
#include "platform/observe/ObservableObject.h"
#include "platform/observe/Published.h"
#include "platform/uuid/UUID.h"

namespace quillora {

class FloatValue;
class Project;

// A named project-wide signal ("Global Signal n"): a float value of its own, itself mappable
// to any source, that other parameters read by its position in the project's list.
class GlobalValue : public ObservableObject, public std::enable_shared_from_this<GlobalValue> {
    struct Token {};

public:
    // A value of 0.5.
    static std::shared_ptr<GlobalValue> create(std::string name);
    GlobalValue(Token, std::string name, std::shared_ptr<FloatValue> floatValue);
    ~GlobalValue() override;

    UUID id = UUID::random();
    Published<std::string> name;

    const std::shared_ptr<FloatValue>& floatValue() const { return floatValue_; }
    // Main thread; the render side follows through the render-side write rule.
    void setFloatValue(std::shared_ptr<FloatValue> value);

    // Render thread: evaluates the float value for the frame (no track, no chain) and keeps it.
    float update(Project* project);
    float renderedValue() const { return renderedValue_.load(std::memory_order_relaxed); }

    // "id" and "name" optional; "float_value" absent or unreadable gives a value of 0.5.
    static std::shared_ptr<GlobalValue> decode(const Decoder& decoder);
    void encode(Encoder& encoder) const;

private:
    std::shared_ptr<FloatValue> floatValue_;
    std::shared_ptr<FloatValue> _renderFloatValue;
    std::atomic<float> renderedValue_{0.5f};
};

template <>
struct Coding<GlobalValue> {
    static std::string typeName() { return "GlobalValue"; }
    static std::shared_ptr<GlobalValue> decode(const Decoder& decoder) { return GlobalValue::decode(decoder); }
    static void encode(Encoder& encoder, const GlobalValue& value) { value.encode(encoder); }
};

}  // namespace quillora
