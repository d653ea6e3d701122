#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/coding/CodingFwd.h"

namespace quillora {

// Which clock of the project's time base a modulator follows; stored as its string.
enum class TimeSource : uint8_t { time, audioLow, audioHigh, audioLowStatic, audioHighStatic, timeConstant };

std::string_view rawValue(TimeSource source);
std::optional<TimeSource> timeSourceFromRawValue(std::string_view rawValue);

template <>
struct Coding<TimeSource> {
    static std::string typeName() { return "TimeSource"; }
    static TimeSource decode(const Decoder& decoder);
    static void encode(Encoder& encoder, TimeSource source);
};

}  // namespace quillora
