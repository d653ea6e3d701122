#include "model/modulation/LaserLFO.h"

#include <cmath>

#include "platform/coding/Codable.h"

namespace quillora {

LaserLFO::LaserLFO(LFOType waveform, float cycles)
    : renderedWaveform(waveform), renderedCycles(cycles), waveform_(waveform), cycles_(cycles) {}

void LaserLFO::setWaveform(LFOType waveform) {
    objectWillChange.emit();
    waveform_.store(waveform, std::memory_order_relaxed);
}

void LaserLFO::setCycles(float cycles) {
    objectWillChange.emit();
    cycles_.store(cycles, std::memory_order_relaxed);
}

void LaserLFO::setSpeed(float speed) {
    objectWillChange.emit();
    speed_.store(speed, std::memory_order_relaxed);
}

void LaserLFO::setOffset(float offset) {
    objectWillChange.emit();
    offset_.store(offset, std::memory_order_relaxed);
}

void LaserLFO::refreshRenderedCopies() {
    renderedWaveform = waveform();
    renderedCycles = cycles();
    renderedSpeed = speed();
    renderedOffset = offset();
}

float LaserLFO::wave(float phase) const {
    float p = phase - std::trunc(phase);
    if (p < 0) p += 1;
    if (renderedWaveform == LFOType::sampleHold) {
        float s = std::sin(std::floor(4 * p) * 43758.547f + 12.9898f);
        return std::fabs(s - std::trunc(s));
    }
    return lfoWaveform(renderedWaveform, p);
}

float LaserLFO::sample(float position, double time) const {
    float phase = renderedSpeed * static_cast<float>(time) + renderedCycles * position;
    float value = wave(phase);
    if (renderedOffset != 0) {
        value += renderedOffset;
        if (value >= 1)
            value -= std::trunc(value);
        else if (value < 0)
            value += 1;
    }
    return value;
}

std::shared_ptr<LaserLFO> LaserLFO::decode(const Decoder& decoder) {
    KeyedDecodingContainer container = decoder.container();
    auto lfo = std::make_shared<LaserLFO>(LFOType::ramp, 1.0f);
    lfo->waveform_.store(container.decodeIfPresent<LFOType>("waveform").value_or(LFOType::ramp));
    lfo->cycles_.store(container.decodeIfPresent<float>("cycles").value_or(1));
    lfo->speed_.store(container.decodeIfPresent<float>("speed").value_or(0));
    lfo->offset_.store(container.decodeIfPresent<float>("offset").value_or(0));
    return lfo;
}

void LaserLFO::encode(Encoder& encoder) const {
    KeyedEncodingContainer container = encoder.container();
    container.encode("waveform", waveform());
    container.encode("cycles", cycles());
    container.encode("speed", speed());
    container.encode("offset", offset());
}

}  // namespace quillora
