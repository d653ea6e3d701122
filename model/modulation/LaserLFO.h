#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "model/modulation/LFOType.h"
#include "platform/coding/CodingFwd.h"
#include "platform/observe/ObservableObject.h"
#include "platform/uuid/UUID.h"

namespace quillora {

// An oscillator whose phase runs along the laser path as well as in time. The laser generator
// refreshes the rendered copies once per frame and samples it per point.
class LaserLFO : public ObservableObject {
public:
    // Mapped parameters make one with (ramp, 1).
    LaserLFO(LFOType waveform, float cycles);

    UUID id = UUID::random();

    LFOType waveform() const { return waveform_.load(std::memory_order_relaxed); }
    void setWaveform(LFOType waveform);
    float cycles() const { return cycles_.load(std::memory_order_relaxed); }
    void setCycles(float cycles);
    float speed() const { return speed_.load(std::memory_order_relaxed); }
    void setSpeed(float speed);
    float offset() const { return offset_.load(std::memory_order_relaxed); }
    void setOffset(float offset);

    // Render side.
    LFOType renderedWaveform = LFOType::ramp;
    float renderedCycles = 1;
    float renderedSpeed = 0;
    float renderedOffset = 0;

    // Copies the settings into the rendered fields; the owner calls it once per frame.
    void refreshRenderedCopies();
    // The waveform of the rendered copy at the phase, wrapped into 0..1.
    float wave(float phase) const;
    // The value at a position along the frame (0..1) and a time in seconds.
    float sample(float position, double time) const;

    // Keys "waveform", "cycles", "speed", "offset", all optional.
    static std::shared_ptr<LaserLFO> decode(const Decoder& decoder);
    void encode(Encoder& encoder) const;

private:
    std::atomic<LFOType> waveform_;
    std::atomic<float> cycles_;
    std::atomic<float> speed_{0};
    std::atomic<float> offset_{0};
};

template <>
struct Coding<LaserLFO> {
    static std::string typeName() { return "LaserLFO"; }
    static std::shared_ptr<LaserLFO> decode(const Decoder& decoder) { return LaserLFO::decode(decoder); }
    static void encode(Encoder& encoder, const LaserLFO& lfo) { lfo.encode(encoder); }
};

}  // namespace quillora
