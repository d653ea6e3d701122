#pragma once

#include <functional>
#include <memory>
#include <string>

#include "model/values/CombineOp.h"
#include "platform/coding/CodingFwd.h"
#include "platform/observe/ObservableObject.h"
#include "platform/uuid/UUID.h"

namespace quillora {

class FloatValue;

// One extra source of a mapped float value: an operation and an input value of its own, folded
// into the owner's mapped value once per frame. The owner installs onRenderStateChange so that
// a change of the operation or the switch rebuilds its render-side list.
class CombineLayer : public ObservableObject {
public:
    CombineLayer(CombineOp op, std::shared_ptr<FloatValue> input, bool enabled = true);
    ~CombineLayer() override;

    UUID id = UUID::random();

    CombineOp op() const { return op_; }
    void setOp(CombineOp op);
    bool enabled() const { return enabled_; }
    void setEnabled(bool enabled);
    const std::shared_ptr<FloatValue>& input() const { return input_; }

    std::function<void()> onRenderStateChange;

    // Keys "id", "op", "enabled", "input"; missing keys give a fresh id, multiply, enabled and
    // an input of 1.0. An "op" that names no operation fails.
    static std::shared_ptr<CombineLayer> decode(const Decoder& decoder);
    void encode(Encoder& encoder) const;

private:
    CombineOp op_;
    bool enabled_;
    std::shared_ptr<FloatValue> input_;
};

template <>
struct Coding<CombineLayer> {
    static std::string typeName() { return "CombineLayer"; }
    static std::shared_ptr<CombineLayer> decode(const Decoder& decoder) { return CombineLayer::decode(decoder); }
    static void encode(Encoder& encoder, const CombineLayer& layer) { layer.encode(encoder); }
};

}  // namespace quillora
