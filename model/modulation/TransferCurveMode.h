#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/coding/CodingFwd.h"

namespace quillora {

// How a transfer curve runs between its points; stored as "stepped" or "linear".
enum class TransferCurveMode : uint8_t { stepped, linear };

std::string_view rawValue(TransferCurveMode mode);

template <>
struct Coding<TransferCurveMode> {
    static std::string typeName() { return "TransferCurveMode"; }
    static TransferCurveMode decode(const Decoder& decoder);
    static void encode(Encoder& encoder, TransferCurveMode mode);
};

}  // namespace quillora
