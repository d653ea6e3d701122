#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "model/modulation/SequencerStepSnapshot.h"
#include "model/modulation/TimeMultiplier.h"
#include "model/modulation/TimeSource.h"
#include "platform/coding/CodingFwd.h"

namespace quillora {

class Sequencer;

// A saved sequencer pattern: its steps, step count, clock and envelope. Every preset is a
// user preset, kept as one JSON file named by its id.
struct SequencerPreset {
    static constexpr size_t maximumSteps = 16;

    std::string id;
    std::string name;
    bool isUserPreset = true;
    int64_t activeSteps = 8;
    TimeMultiplier multiplier = TimeMultiplier::x1024;
    TimeSource timeSource = TimeSource::time;
    std::vector<SequencerStepSnapshot> steps;
    bool adsrEnabled = false;
    // Attack, decay and release in their settings' range units; sustain as its raw input.
    float attackMs = 0;
    float decayMs = 200;
    float sustainLevel = 0.8f;
    float releaseMs = 0;

    // The sequencer's current pattern (at most 16 steps) under a new id.
    static SequencerPreset capture(const Sequencer& sequencer, std::string name);
    // Writes the preset into the sequencer through its setters; main thread.
    void apply(Sequencer& sequencer) const;
    // The interface's apply: waits for the loop boundary while the sequencer plays with
    // quantized changes (a later choice replaces a waiting one), else applies at once.
    void applyOrQueue(const std::shared_ptr<Sequencer>& sequencer) const;

    friend bool operator==(const SequencerPreset&, const SequencerPreset&) = default;

    // "id", "name", "activeSteps" and "multiplier" required; the rest take their defaults.
    static SequencerPreset decode(const Decoder& decoder);
    void encode(Encoder& encoder) const;
};

}  // namespace quillora
