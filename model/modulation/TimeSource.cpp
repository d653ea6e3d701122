#include "model/modulation/TimeSource.h"

#include "platform/coding/Codable.h"

namespace quillora {

std::string_view rawValue(TimeSource source) {
    switch (source) {
        case TimeSource::time: return "time";
        case TimeSource::audioLow: return "audioLow";
        case TimeSource::audioHigh: return "audioHigh";
        case TimeSource::audioLowStatic: return "audioLowStatic";
        case TimeSource::audioHighStatic: return "audioHighStatic";
        case TimeSource::timeConstant: return "timeConstant";
    }
    return "time";
}

std::optional<TimeSource> timeSourceFromRawValue(std::string_view text) {
    for (TimeSource source : {TimeSource::time, TimeSource::audioLow, TimeSource::audioHigh, TimeSource::audioLowStatic,
                              TimeSource::audioHighStatic, TimeSource::timeConstant})
        if (rawValue(source) == text) return source;
    return std::nullopt;
}

TimeSource Coding<TimeSource>::decode(const Decoder& decoder) {
    std::string text = decoder.singleValueContainer().decode<std::string>();
    if (auto source = timeSourceFromRawValue(text)) return *source;
    throw DecodingError::dataCorrupted(decoder, "Cannot initialize TimeSource from invalid String value " + text);
}

void Coding<TimeSource>::encode(Encoder& encoder, TimeSource source) {
    encoder.singleValueContainer().encode(rawValue(source));
}

}  // namespace quillora
