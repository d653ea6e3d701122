#include "model/modulation/TransferCurveMode.h"

#include "platform/coding/Codable.h"

namespace quillora {

std::string_view rawValue(TransferCurveMode mode) { return mode == TransferCurveMode::stepped ? "stepped" : "linear"; }

TransferCurveMode Coding<TransferCurveMode>::decode(const Decoder& decoder) {
    std::string text = decoder.singleValueContainer().decode<std::string>();
    if (text == "stepped") return TransferCurveMode::stepped;
    if (text == "linear") return TransferCurveMode::linear;
    throw DecodingError::dataCorrupted(decoder, "Cannot initialize TransferCurveMode from invalid String value " + text);
}

void Coding<TransferCurveMode>::encode(Encoder& encoder, TransferCurveMode mode) {
    encoder.singleValueContainer().encode(rawValue(mode));
}

}  // namespace quillora
