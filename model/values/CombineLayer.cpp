#include "model/values/CombineLayer.h"

#include "model/values/FloatValue.h"
#include "platform/coding/Codable.h"

namespace quillora {

CombineLayer::CombineLayer(CombineOp op, std::shared_ptr<FloatValue> input, bool enabled)
    : op_(op), enabled_(enabled), input_(std::move(input)) {}

CombineLayer::~CombineLayer() = default;

void CombineLayer::setOp(CombineOp op) {
    objectWillChange.emit();
    op_ = op;
    if (onRenderStateChange) onRenderStateChange();
}

void CombineLayer::setEnabled(bool enabled) {
    objectWillChange.emit();
    enabled_ = enabled;
    if (onRenderStateChange) onRenderStateChange();
}

std::shared_ptr<CombineLayer> CombineLayer::decode(const Decoder& decoder) {
    KeyedDecodingContainer container = decoder.container();
    auto id = container.decodeIfPresent<UUID>("id");
    CombineOp op = container.decodeIfPresent<CombineOp>("op").value_or(CombineOp::multiply);
    bool enabled = container.decodeIfPresent<bool>("enabled").value_or(true);
    auto input = container.decodeIfPresent<std::shared_ptr<FloatValue>>("input");
    auto layer = std::make_shared<CombineLayer>(op, input ? *input : FloatValue::create(1.0f), enabled);
    if (id) layer->id = *id;
    return layer;
}

void CombineLayer::encode(Encoder& encoder) const {
    KeyedEncodingContainer container = encoder.container();
    container.encode("id", id);
    container.encode("op", op_);
    container.encode("enabled", enabled_);
    container.encode("input", input_);
}

}  // namespace quillora
