#pragma once

#include <memory>

#include "model/modulation/TimeSource.h"
#include "platform/coding/CodingFwd.h"
#include "platform/observe/ObservableObject.h"
#include "platform/observe/Published.h"
#include "platform/uuid/UUID.h"

namespace quillora {

// The project's time base: once per frame the project hands it the beat, the tempo and two
// audio levels, and modulators read the clocks it derives. Render thread, under the render
// mutex; only `speed` belongs to the interface.
class GlobalTime : public ObservableObject {
public:
    GlobalTime();

    UUID id = UUID::random();
    Published<float> speed{0.75f, this};

    float constantTime = 0;  // +0.1 per advance, wrapped
    float time = 0;          // one cycle per 256 beats, wrapped
    float continousTime = 0; // beat / 32, not wrapped
    float audioLowTimeStatic = 0;
    float audioHighTimeStatic = 0;
    float lastTime = 0;  // the beat of the latest advance
    float tempo = 0;

    // The per-frame advance.
    void update(float beat, float tempo, float audioLow, float audioHigh);
    // Clears the phases when the beat clock restarts, before the frame's advance.
    void reset();
    // The clock a modulator with this source reads; the modulator applies its own multiplier.
    float value(TimeSource source) const;

    // The truncating remainder after division by 1: keeps the sign (-0.25 stays -0.25).
    static float wrap(float x);

    // One key, "speed"; every clock starts at 0 after reading.
    static std::shared_ptr<GlobalTime> decode(const Decoder& decoder);
    void encode(Encoder& encoder) const;
};

template <>
struct Coding<GlobalTime> {
    static std::string typeName() { return "GlobalTime"; }
    static std::shared_ptr<GlobalTime> decode(const Decoder& decoder) { return GlobalTime::decode(decoder); }
    static void encode(Encoder& encoder, const GlobalTime& time) { time.encode(encoder); }
};

}  // namespace quillora
