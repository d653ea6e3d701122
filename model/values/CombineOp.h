#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/coding/CodingFwd.h"

namespace quillora {

// How a combine layer folds its input J into the accumulated value A; stored as its string.
enum class CombineOp : uint8_t { multiply, add, subtract, max, min };

inline constexpr CombineOp allCombineOps[] = {CombineOp::multiply, CombineOp::add, CombineOp::subtract, CombineOp::max,
                                             CombineOp::min};

std::string_view rawValue(CombineOp op);
std::optional<CombineOp> combineOpFromRawValue(std::string_view rawValue);

// One fold step. max and min keep A when either side is not a number.
inline float applyCombineOp(CombineOp op, float accumulated, float input) {
    switch (op) {
        case CombineOp::multiply: return accumulated * input;
        case CombineOp::add: return accumulated + input;
        case CombineOp::subtract: return accumulated - input;
        case CombineOp::max: return accumulated <= input ? input : accumulated;
        case CombineOp::min: return input < accumulated ? input : accumulated;
    }
    return accumulated;
}

template <>
struct Coding<CombineOp> {
    static std::string typeName() { return "CombineOp"; }
    static CombineOp decode(const Decoder& decoder);
    static void encode(Encoder& encoder, CombineOp op);
};

}  // namespace quillora
