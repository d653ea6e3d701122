#pragma once

#include <memory>
#include <string>
#include <vector>

#include "model/parameters/IndexRows.h"
#include "model/parameters/ParameterIndexEntry.h"

namespace quillora {

// The 52 index entries of the project's two-oscillator synthesizer. The fields name what the
// index reads of the synthesizer (audio/): it fills them from its members.
class SynthIndexEntries {
public:
    struct Synth {
        std::shared_ptr<BoolValue> oscAEnabled, oscBEnabled, oscBHardSync, noiseEnabled, gate, enabled;
        std::shared_ptr<SelectValue> oscAWaveform, oscBWaveform, filterType, envModMode, gateMode;
        std::shared_ptr<FloatValue> oscAOctave, oscAPitch, oscAShape, oscALevel, oscAPan, oscAEgAmount, oscAFmFromB,
            oscBOctave, oscBPitch, oscBShape, oscBLevel, oscBPan, oscBDetune, oscBEgAmount, noiseColor, noiseLevel,
            noisePan, filterCutoff, filterResonance, filterKeyTrack, filterDrive, ampAttack, ampDecay, ampSustain,
            ampRelease, envModAttack, envModDecay, envModSustain, envModRelease, pitchCV, glide, volume, transpose,
            dovuTime, dovuFeedback, dovuTone, dovuWow, dovuDryWet, reverbSize, reverbDamping, reverbDryWet;
    };

    // Under the prefix, or under "Synth" when the prefix is empty.
    static std::vector<ParameterIndexEntry> entries(const Synth& synth, const std::string& prefix);

    // The labelled members of the fixed lists, in list order.
    static IndexLayout<Synth> synthLayout();
};

}  // namespace quillora
