#pragma once

#include <memory>
#include <string>

#include "platform/coding/CodingFwd.h"
#include "platform/observe/ObservableObject.h"
#include "platform/observe/Published.h"
#include "platform/observe/Subscription.h"
#include "platform/uuid/UUID.h"

namespace quillora {

class FloatValue;

// One named macro knob of a chain. Parameters inside the chain follow it through a mapping of
// kind chainMacro whose channel is the macro's position in the chain's list; the macro's own
// float value can itself be mapped and modulated.
//
// The render thread reaches the float value only through renderValue: replacing `value` on the
// main thread reaches that copy through the render-side write rule, never in the middle of a frame.
class ChainMacro : public ObservableObject, public std::enable_shared_from_this<ChainMacro> {
    struct Token {};

public:
    // A new macro holding 0.5. Creators also set the value's default to 0.5.
    static std::shared_ptr<ChainMacro> create(std::string name);
    ChainMacro(Token, std::string name, std::shared_ptr<FloatValue> value);
    ~ChainMacro() override;
    ChainMacro(const ChainMacro&) = delete;
    ChainMacro& operator=(const ChainMacro&) = delete;

    UUID id = UUID::random();
    Published<std::string> name;
    // Replacing the value object announces a change of the macro.
    Published<std::shared_ptr<FloatValue>> value;

    // Render side: the float value the frame evaluates.
    const std::shared_ptr<FloatValue>& renderValue() const { return _renderValue; }

    friend bool operator==(const ChainMacro& a, const ChainMacro& b) { return a.id == b.id; }

    // Keys "id", "name", "value", all required; the first failure is passed on unchanged.
    static std::shared_ptr<ChainMacro> decode(const Decoder& decoder);
    void encode(Encoder& encoder) const;

private:
    static std::shared_ptr<ChainMacro> create(std::string name, std::shared_ptr<FloatValue> value);
    void mirrorValue();

    std::shared_ptr<FloatValue> _renderValue;
    Subscription valueSubscription_;
};

template <>
struct Coding<ChainMacro> {
    static std::string typeName() { return "ChainMacro"; }
    static std::shared_ptr<ChainMacro> decode(const Decoder& decoder) { return ChainMacro::decode(decoder); }
    static void encode(Encoder& encoder, const ChainMacro& macro) { macro.encode(encoder); }
};

}  // namespace quillora
