#pragma once

#include <cstdint>

namespace quillora {

// The rhythm analysis values the render thread reads, as the analyzer publishes them.
struct RhythmRenderValues {
    float onset = 0;
    float onsetStrength = 0;
    float bpm = 0;
    float beat = 0;
    float beatPhase = 0;
    float beatConfidence = 0;
    float kickEnv = 0;
    float snareEnv = 0;
    float hihatEnv = 0;
    float energy = 0;
    int64_t dominantDrum = 0;  // 0 kick, 1 snare, 2 hi-hat
};

}  // namespace quillora
