#pragma once

#include <memory>
#include <string>
#include <vector>

#include "model/parameters/IndexRows.h"
#include "model/parameters/ParameterIndexEntry.h"

namespace quillora {

// The index entries of a chain's laser oscillator and its three channels. The fields name
// what the index reads of the oscillator (control/laser): the oscillator fills them from its
// members and lists the result as its entries.
class LaserOscillatorIndexEntries {
public:
    struct Channel {
        std::shared_ptr<SelectValue> waveformSelect;
        std::shared_ptr<FloatValue> freq, slope, phaseOffset, phaseSpeed, level;
    };
    struct Generator {
        Channel oscX, oscY, oscZ;
        std::shared_ptr<FloatValue> hue, saturation, brightness, camPosX, camPosY, camPosZ, camRotX, camRotY, camRotZ,
            camFOV, lineWidth, glowHalo, glowSoftness, xyScale, xyTrailDecay, xyExposure, traceLength, traceSpeed,
            tracePhase, pointX, pointY, pointZ, audioFreq, audioVolume;
    };

    // Waveform (a choice), then frequency, slope, phase offset, phase speed and level.
    static std::vector<ParameterIndexEntry> channelEntries(const Channel& channel, const std::string& prefix);
    // The channels under " → Osc X", " → Osc Y", " → Osc Z", then the 24 generator values.
    static std::vector<ParameterIndexEntry> generatorEntries(const Generator& generator, const std::string& prefix);

    // The labelled members of the fixed lists, in list order.
    static IndexLayout<Channel> channelLayout();
    static IndexLayout<Generator> generatorLayout();
};

}  // namespace quillora
