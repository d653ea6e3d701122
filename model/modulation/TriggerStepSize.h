#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/coding/CodingFwd.h"

namespace quillora {

// The phase step of a triggered modulator per rising edge; stored as the integer raw value.
enum class TriggerStepSize : uint16_t {
    full = 1,
    half = 2,
    third = 3,
    fourth = 4,
    fifth = 5,
    seventh = 7,
    eighth = 8,
    sixteenth = 16,
    thirtySecond = 32,
    golden = 1618,
};

// 1 / raw value; the golden step is 0.618034.
float step(TriggerStepSize size);
std::string_view label(TriggerStepSize size);

template <>
struct Coding<TriggerStepSize> {
    static std::string typeName() { return "TriggerStepSize"; }
    static TriggerStepSize decode(const Decoder& decoder);
    static void encode(Encoder& encoder, TriggerStepSize size);
};

}  // namespace quillora
