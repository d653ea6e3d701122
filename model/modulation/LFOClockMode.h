#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/coding/CodingFwd.h"

namespace quillora {

// Where an LFO's phase comes from: the time base (synced), wall-clock seconds (free), or steps
// on the rising edges of a trigger (triggered). Stored as its string.
enum class LFOClockMode : uint8_t { synced, free, triggered };

std::string_view rawValue(LFOClockMode mode);

template <>
struct Coding<LFOClockMode> {
    static std::string typeName() { return "LFOClockMode"; }
    static LFOClockMode decode(const Decoder& decoder);
    static void encode(Encoder& encoder, LFOClockMode mode);
};

}  // namespace quillora
