#include "model/parameters/SynthIndexEntries.h"

#include "model/parameters/IndexRows.h"

namespace quillora {
namespace {

using S = SynthIndexEntries::Synth;

// The filter type, the modulation envelope's mode and the gate mode come before the values
// they go with.
constexpr IndexRow<S> rows[] = {
    IndexRow<S>::flag(" \u2192 OSC A \u2192 Enabled", &S::oscAEnabled),
    IndexRow<S>::choice(" \u2192 OSC A \u2192 Waveform", &S::oscAWaveform),
    IndexRow<S>::number(" \u2192 OSC A \u2192 Octave", &S::oscAOctave),
    IndexRow<S>::number(" \u2192 OSC A \u2192 Pitch", &S::oscAPitch),
    IndexRow<S>::number(" \u2192 OSC A \u2192 Shape", &S::oscAShape),
    IndexRow<S>::number(" \u2192 OSC A \u2192 Level", &S::oscALevel),
    IndexRow<S>::number(" \u2192 OSC A \u2192 Pan", &S::oscAPan),
    IndexRow<S>::number(" \u2192 OSC A \u2192 EG Amount", &S::oscAEgAmount),
    IndexRow<S>::number(" \u2192 OSC A \u2192 FM", &S::oscAFmFromB),
    IndexRow<S>::flag(" \u2192 OSC B \u2192 Enabled", &S::oscBEnabled),
    IndexRow<S>::choice(" \u2192 OSC B \u2192 Waveform", &S::oscBWaveform),
    IndexRow<S>::number(" \u2192 OSC B \u2192 Octave", &S::oscBOctave),
    IndexRow<S>::number(" \u2192 OSC B \u2192 Pitch", &S::oscBPitch),
    IndexRow<S>::number(" \u2192 OSC B \u2192 Shape", &S::oscBShape),
    IndexRow<S>::number(" \u2192 OSC B \u2192 Level", &S::oscBLevel),
    IndexRow<S>::number(" \u2192 OSC B \u2192 Pan", &S::oscBPan),
    IndexRow<S>::number(" \u2192 OSC B \u2192 Detune", &S::oscBDetune),
    IndexRow<S>::flag(" \u2192 OSC B \u2192 Hard Sync", &S::oscBHardSync),
    IndexRow<S>::number(" \u2192 OSC B \u2192 EG Amount", &S::oscBEgAmount),
    IndexRow<S>::flag(" \u2192 Noise \u2192 Enabled", &S::noiseEnabled),
    IndexRow<S>::number(" \u2192 Noise \u2192 Color", &S::noiseColor),
    IndexRow<S>::number(" \u2192 Noise \u2192 Level", &S::noiseLevel),
    IndexRow<S>::number(" \u2192 Noise \u2192 Pan", &S::noisePan),
    IndexRow<S>::choice(" \u2192 Filter \u2192 Type", &S::filterType),
    IndexRow<S>::number(" \u2192 Filter \u2192 Cutoff", &S::filterCutoff),
    IndexRow<S>::number(" \u2192 Filter \u2192 Resonance", &S::filterResonance),
    IndexRow<S>::number(" \u2192 Filter \u2192 Key Track", &S::filterKeyTrack),
    IndexRow<S>::number(" \u2192 Filter \u2192 Drive", &S::filterDrive),
    IndexRow<S>::number(" \u2192 Amp Env \u2192 Attack", &S::ampAttack),
    IndexRow<S>::number(" \u2192 Amp Env \u2192 Decay", &S::ampDecay),
    IndexRow<S>::number(" \u2192 Amp Env \u2192 Sustain", &S::ampSustain),
    IndexRow<S>::number(" \u2192 Amp Env \u2192 Release", &S::ampRelease),
    IndexRow<S>::choice(" \u2192 Mod Env \u2192 Mode", &S::envModMode),
    IndexRow<S>::number(" \u2192 Mod Env \u2192 Attack", &S::envModAttack),
    IndexRow<S>::number(" \u2192 Mod Env \u2192 Decay", &S::envModDecay),
    IndexRow<S>::number(" \u2192 Mod Env \u2192 Sustain", &S::envModSustain),
    IndexRow<S>::number(" \u2192 Mod Env \u2192 Release", &S::envModRelease),
    IndexRow<S>::choice(" \u2192 Gate Mode", &S::gateMode),
    IndexRow<S>::flag(" \u2192 Gate", &S::gate),
    IndexRow<S>::number(" \u2192 Pitch CV", &S::pitchCV),
    IndexRow<S>::number(" \u2192 Glide", &S::glide),
    IndexRow<S>::number(" \u2192 Volume", &S::volume),
    IndexRow<S>::number(" \u2192 Transpose", &S::transpose),
    IndexRow<S>::number(" \u2192 Tape Dozi \u2192 Time", &S::dovuTime),
    IndexRow<S>::number(" \u2192 Tape Dozi \u2192 Feedback", &S::dovuFeedback),
    IndexRow<S>::number(" \u2192 Tape Dozi \u2192 Tone", &S::dovuTone),
    IndexRow<S>::number(" \u2192 Tape Dozi \u2192 Wow", &S::dovuWow),
    IndexRow<S>::number(" \u2192 Tape Dozi \u2192 Dry/Wet", &S::dovuDryWet),
    IndexRow<S>::number(" \u2192 Plate Reverb \u2192 Size", &S::reverbSize),
    IndexRow<S>::number(" \u2192 Plate Reverb \u2192 Damping", &S::reverbDamping),
    IndexRow<S>::number(" \u2192 Plate Reverb \u2192 Dry/Wet", &S::reverbDryWet),
    IndexRow<S>::flag(" \u2192 Enabled", &S::enabled),
};

}  // namespace

std::vector<ParameterIndexEntry> SynthIndexEntries::entries(const Synth& synth, const std::string& prefix) {
    std::vector<ParameterIndexEntry> list;
    list.reserve(52);
    appendRows<S>(list, synth, rows, prefix.empty() ? std::string("Synth") : prefix);
    return list;
}

IndexLayout<SynthIndexEntries::Synth> SynthIndexEntries::synthLayout() { return {rows, {}}; }

}  // namespace quillora
