#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/coding/CodingFwd.h"

namespace quillora {

// The waveforms of the oscillators, stored as their integer raw values 0 to 8.
enum class LFOType : uint8_t { sine, ramp, triangle, square, sampleHold, smoothsquare, staircase, bounce, pulse };

inline constexpr LFOType allLFOTypes[] = {LFOType::sine,         LFOType::ramp,      LFOType::triangle,
                                          LFOType::square,       LFOType::sampleHold, LFOType::smoothsquare,
                                          LFOType::staircase,    LFOType::bounce,    LFOType::pulse};

// "Sine", "Ramp", "Triangle", "Square", "S&H", "Smooth Square", "Staircase", "Bounce", "Pulse".
std::string_view waveformName(LFOType type);

// The waveform at phase x in single precision. Sample-and-hold has no closed form: its owners
// keep the held value, and it reads 0 here.
float lfoWaveform(LFOType type, float x);

template <>
struct Coding<LFOType> {
    static std::string typeName() { return "LFOType"; }
    static LFOType decode(const Decoder& decoder);
    static void encode(Encoder& encoder, LFOType type);
};

}  // namespace quillora
