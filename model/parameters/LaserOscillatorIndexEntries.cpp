#include "model/parameters/LaserOscillatorIndexEntries.h"

#include "model/parameters/IndexRows.h"

namespace quillora {
namespace {

using C = LaserOscillatorIndexEntries::Channel;
using G = LaserOscillatorIndexEntries::Generator;

constexpr IndexRow<C> channelRows[] = {
    IndexRow<C>::choice(" \u2192 Waveform", &C::waveformSelect),
    IndexRow<C>::number(" \u2192 Frequency", &C::freq),
    IndexRow<C>::number(" \u2192 Slope", &C::slope),
    IndexRow<C>::number(" \u2192 Phase Offset", &C::phaseOffset),
    IndexRow<C>::number(" \u2192 Phase Speed", &C::phaseSpeed),
    IndexRow<C>::number(" \u2192 Level", &C::level),
};

constexpr IndexRow<G> generatorRows[] = {
    IndexRow<G>::number(" \u2192 Hue", &G::hue),
    IndexRow<G>::number(" \u2192 Saturation", &G::saturation),
    IndexRow<G>::number(" \u2192 Brightness", &G::brightness),
    IndexRow<G>::number(" \u2192 Cam Pos X", &G::camPosX),
    IndexRow<G>::number(" \u2192 Cam Pos Y", &G::camPosY),
    IndexRow<G>::number(" \u2192 Cam Pos Z", &G::camPosZ),
    IndexRow<G>::number(" \u2192 Cam Rot X", &G::camRotX),
    IndexRow<G>::number(" \u2192 Cam Rot Y", &G::camRotY),
    IndexRow<G>::number(" \u2192 Cam Rot Z", &G::camRotZ),
    IndexRow<G>::number(" \u2192 FOV", &G::camFOV),
    IndexRow<G>::number(" \u2192 Line Width", &G::lineWidth),
    IndexRow<G>::number(" \u2192 Glow Halo", &G::glowHalo),
    IndexRow<G>::number(" \u2192 Glow Softness", &G::glowSoftness),
    IndexRow<G>::number(" \u2192 XY Scale", &G::xyScale),
    IndexRow<G>::number(" \u2192 XY Trail Decay", &G::xyTrailDecay),
    IndexRow<G>::number(" \u2192 XY Exposure", &G::xyExposure),
    IndexRow<G>::number(" \u2192 Trace Length", &G::traceLength),
    IndexRow<G>::number(" \u2192 Trace Speed", &G::traceSpeed),
    IndexRow<G>::number(" \u2192 Trace Phase", &G::tracePhase),
    IndexRow<G>::number(" \u2192 Point X", &G::pointX),
    IndexRow<G>::number(" \u2192 Point Y", &G::pointY),
    IndexRow<G>::number(" \u2192 Point Z", &G::pointZ),
    IndexRow<G>::number(" \u2192 Audio Frequency", &G::audioFreq),
    IndexRow<G>::number(" \u2192 Audio Volume", &G::audioVolume),
};

}  // namespace

std::vector<ParameterIndexEntry> LaserOscillatorIndexEntries::channelEntries(const Channel& channel,
                                                                             const std::string& prefix) {
    std::vector<ParameterIndexEntry> list;
    appendRows<C>(list, channel, channelRows, prefix);
    return list;
}

std::vector<ParameterIndexEntry> LaserOscillatorIndexEntries::generatorEntries(const Generator& generator,
                                                                               const std::string& prefix) {
    std::vector<ParameterIndexEntry> list;
    appendEntries(list, channelEntries(generator.oscX, prefix + " \u2192 Osc X"));
    appendEntries(list, channelEntries(generator.oscY, prefix + " \u2192 Osc Y"));
    appendEntries(list, channelEntries(generator.oscZ, prefix + " \u2192 Osc Z"));
    appendRows<G>(list, generator, generatorRows, prefix);
    return list;
}

IndexLayout<LaserOscillatorIndexEntries::Channel> LaserOscillatorIndexEntries::channelLayout() {
    return {channelRows, {}};
}

IndexLayout<LaserOscillatorIndexEntries::Generator> LaserOscillatorIndexEntries::generatorLayout() {
    return {generatorRows, {}};
}

}  // namespace quillora
