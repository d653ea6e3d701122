#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/coding/CodingFwd.h"

namespace quillora {

// The display unit and fixed range of a plain float setting; stored as its string.
enum class FloatValueType : uint8_t { normalized, time, frequency, percentage };

std::string_view rawValue(FloatValueType type);
std::optional<FloatValueType> floatValueTypeFromRawValue(std::string_view rawValue);

// normalized 0…1, time 0…2000 ms, frequency 20…20000 Hz, percentage 0…1.
std::pair<float, float> fixedRange(FloatValueType type);

struct FloatValueTypeFormat {
    // A value in the type's units: "%.3f", milliseconds text, hertz text, "%.0f%%" of 100 × v.
    static std::string format(FloatValueType type, float value);
    // A normalised value in the type's fixed range.
    static std::string formatNormalized(FloatValueType type, float normalized);
    // "0ms"; below 10 "%.1fms"; below 100 whole milliseconds; else to ten milliseconds, shown
    // as seconds with two decimals from 1000 on.
    static std::string formatMilliseconds(float milliseconds);
    // Whole hertz below 1000, else kilohertz with one decimal.
    static std::string formatHertz(float hertz);
};

template <>
struct Coding<FloatValueType> {
    static std::string typeName() { return "FloatValueType"; }
    static FloatValueType decode(const Decoder& decoder);
    static void encode(Encoder& encoder, FloatValueType type);
};

}  // namespace quillora
