#include "model/values/FloatValueType.h"

#include <cmath>
#include <cstdio>

#include "platform/coding/Codable.h"

namespace quillora {
namespace {

std::string printed(const char* format, double value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

}  // namespace

std::string_view rawValue(FloatValueType type) {
    switch (type) {
        case FloatValueType::normalized: return "normalized";
        case FloatValueType::time: return "time";
        case FloatValueType::frequency: return "frequency";
        case FloatValueType::percentage: return "percentage";
    }
    return "normalized";
}

std::optional<FloatValueType> floatValueTypeFromRawValue(std::string_view text) {
    for (FloatValueType type : {FloatValueType::normalized, FloatValueType::time, FloatValueType::frequency,
                                FloatValueType::percentage})
        if (rawValue(type) == text) return type;
    return std::nullopt;
}

std::pair<float, float> fixedRange(FloatValueType type) {
    switch (type) {
        case FloatValueType::normalized: return {0, 1};
        case FloatValueType::time: return {0, 2000};
        case FloatValueType::frequency: return {20, 20000};
        case FloatValueType::percentage: return {0, 1};
    }
    return {0, 1};
}

std::string FloatValueTypeFormat::format(FloatValueType type, float value) {
    switch (type) {
        case FloatValueType::normalized: return printed("%.3f", value);
        case FloatValueType::time: return formatMilliseconds(value);
        case FloatValueType::frequency: return formatHertz(value);
        case FloatValueType::percentage: return printed("%.0f%%", 100.0 * value);
    }
    return printed("%.3f", value);
}

std::string FloatValueTypeFormat::formatNormalized(FloatValueType type, float normalized) {
    switch (type) {
        case FloatValueType::normalized: return printed("%.3f", normalized);
        case FloatValueType::time: return formatMilliseconds(2000 * normalized);
        case FloatValueType::frequency: return formatHertz(20 + 19980 * normalized);
        case FloatValueType::percentage: return printed("%.0f%%", 100.0 * normalized);
    }
    return printed("%.3f", normalized);
}

std::string FloatValueTypeFormat::formatMilliseconds(float milliseconds) {
    double v = milliseconds;
    if (v == 0) return "0ms";
    if (v < 10) return printed("%.1fms", v);
    if (v < 100) return printed("%.0fms", std::round(v));
    double r = std::round(v / 10) * 10;
    if (r < 1000) return printed("%.0fms", r);
    return printed("%.2fs", r / 1000);
}

std::string FloatValueTypeFormat::formatHertz(float hertz) {
    double h = std::round(static_cast<double>(hertz));
    if (h < 1000) return printed("%.0fHz", h);
    return printed("%.1fkHz", h / 1000);
}

FloatValueType Coding<FloatValueType>::decode(const Decoder& decoder) {
    std::string text = decoder.singleValueContainer().decode<std::string>();
    if (auto type = floatValueTypeFromRawValue(text)) return *type;
    throw DecodingError::dataCorrupted(decoder, "Cannot initialize FloatValueType from invalid String value " + text);
}

void Coding<FloatValueType>::encode(Encoder& encoder, FloatValueType type) {
    encoder.singleValueContainer().encode(rawValue(type));
}

}  // namespace quillora
