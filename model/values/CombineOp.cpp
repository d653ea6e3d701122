#include "model/values/CombineOp.h"

#include "platform/coding/Codable.h"

namespace quillora {

std::string_view rawValue(CombineOp op) {
    switch (op) {
        case CombineOp::multiply: return "multiply";
        case CombineOp::add: return "add";
        case CombineOp::subtract: return "subtract";
        case CombineOp::max: return "max";
        case CombineOp::min: return "min";
    }
    return "multiply";
}

std::optional<CombineOp> combineOpFromRawValue(std::string_view text) {
    for (CombineOp op : allCombineOps)
        if (rawValue(op) == text) return op;
    return std::nullopt;
}

CombineOp Coding<CombineOp>::decode(const Decoder& decoder) {
    std::string text = decoder.singleValueContainer().decode<std::string>();
    if (auto op = combineOpFromRawValue(text)) return *op;
    throw DecodingError::dataCorrupted(decoder, "Cannot initialize CombineOp from invalid String value " + text);
}

void Coding<CombineOp>::encode(Encoder& encoder, CombineOp op) { encoder.singleValueContainer().encode(rawValue(op)); }

}  // namespace quillora
