#include "model/modulation/TriggerStepSize.h"

#include "platform/coding/Codable.h"

namespace quillora {
namespace {

constexpr TriggerStepSize allSizes[] = {TriggerStepSize::full,    TriggerStepSize::half,      TriggerStepSize::third,
                                        TriggerStepSize::fourth,  TriggerStepSize::fifth,     TriggerStepSize::seventh,
                                        TriggerStepSize::eighth,  TriggerStepSize::sixteenth, TriggerStepSize::thirtySecond,
                                        TriggerStepSize::golden};

}  // namespace

float step(TriggerStepSize size) {
    if (size == TriggerStepSize::golden) return 0.618034f;
    return 1.0f / static_cast<float>(size);
}

std::string_view label(TriggerStepSize size) {
    switch (size) {
        case TriggerStepSize::full: return "1/1";
        case TriggerStepSize::half: return "1/2";
        case TriggerStepSize::third: return "1/3";
        case TriggerStepSize::fourth: return "1/4";
        case TriggerStepSize::fifth: return "1/5";
        case TriggerStepSize::seventh: return "1/7";
        case TriggerStepSize::eighth: return "1/8";
        case TriggerStepSize::sixteenth: return "1/16";
        case TriggerStepSize::thirtySecond: return "1/32";
        case TriggerStepSize::golden: return "Phi";
    }
    return "1/1";
}

TriggerStepSize Coding<TriggerStepSize>::decode(const Decoder& decoder) {
    auto raw = decoder.singleValueContainer().decode<int64_t>();
    for (TriggerStepSize size : allSizes)
        if (static_cast<int64_t>(size) == raw) return size;
    throw DecodingError::dataCorrupted(decoder, "Cannot initialize TriggerStepSize from invalid Int value " +
                                                    std::to_string(raw));
}

void Coding<TriggerStepSize>::encode(Encoder& encoder, TriggerStepSize size) {
    encoder.singleValueContainer().encode(static_cast<int64_t>(size));
}

}  // namespace quillora
