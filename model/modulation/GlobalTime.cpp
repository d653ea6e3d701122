#include "model/modulation/GlobalTime.h"

#include <cmath>

#include "platform/coding/Codable.h"
#include "platform/log/Log.h"

namespace quillora {

GlobalTime::GlobalTime() = default;

float GlobalTime::wrap(float x) { return std::fmod(x, 1.0f); }

void GlobalTime::update(float beat, float newTempo, float audioLow, float audioHigh) {
    // One bad analysis frame must not poison the audio phases until the next restart.
    if (!std::isfinite(audioLow)) audioLow = 0;
    if (!std::isfinite(audioHigh)) audioHigh = 0;
    float previous = lastTime;
    if (beat < previous - 1) {
        logf("[GlobalTime] backward beat jump detected \u2014 lastTime=%.3f  beatValue=%.3f  resetting",
             static_cast<double>(lastTime), static_cast<double>(beat));
        previous = beat;
    }
    lastTime = beat;
    if (newTempo != tempo) tempo = newTempo;
    float delta = beat - previous;
    time = wrap(beat * 0.00390625f);
    continousTime = beat * 0.03125f;
    constantTime = wrap(constantTime + 0.1f);
    audioLowTimeStatic = wrap(audioLowTimeStatic + audioLow * 0.01f * delta);
    audioHighTimeStatic = wrap(audioHighTimeStatic + audioHigh * 0.01f * delta);
}

void GlobalTime::reset() {
    constantTime = 0;
    audioLowTimeStatic = 0;
    audioHighTimeStatic = 0;
    lastTime = 0;
}

float GlobalTime::value(TimeSource source) const {
    switch (source) {
        case TimeSource::time: return time;
        case TimeSource::audioLow: return wrap(time + audioLowTimeStatic);
        case TimeSource::audioHigh: return wrap(time + audioHighTimeStatic);
        case TimeSource::audioLowStatic: return audioLowTimeStatic;
        case TimeSource::audioHighStatic: return audioHighTimeStatic;
        case TimeSource::timeConstant: return constantTime;
    }
    return time;
}

std::shared_ptr<GlobalTime> GlobalTime::decode(const Decoder& decoder) {
    KeyedDecodingContainer container = decoder.container();
    auto globalTime = std::make_shared<GlobalTime>();
    try {
        globalTime->speed = container.decode<float>("speed");
    } catch (const DecodingError&) {
        throw DecodingError::typeMismatch("GlobalTime", container, "Wrong type for GLOBALTIME",
                                          std::current_exception());
    }
    return globalTime;
}

void GlobalTime::encode(Encoder& encoder) const {
    KeyedEncodingContainer container = encoder.container();
    container.encode("speed", speed.get());
}

}  // namespace quillora
