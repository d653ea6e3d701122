#pragma once

#include <cstdint>

namespace quillora {

// Counter-based SplitMix64: the n-th number of the sequence started from `seed` is the mix of
// seed + n × the golden gamma. Deterministic picks, hit gates and sample-and-hold draws use it
// so that a performance repeats after each transport restart.
struct SplitMix64 {
    static constexpr uint64_t goldenGamma = 0x9E3779B97F4A7C15ull;

    // The full 64-bit finaliser.
    static constexpr uint64_t mix(uint64_t z) {
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }

    static constexpr uint64_t output(uint64_t seed, uint64_t n) { return mix(seed + n * goldenGamma); }

    // The top 24 bits of the n-th output as a float in [0, 1); the last shift of the finaliser
    // does not reach those bits.
    static constexpr float unitFloat(uint64_t seed, uint64_t n) {
        return static_cast<float>(output(seed, n) >> 40) * (1.0f / 16777216.0f);
    }
};

}  // namespace quillora
