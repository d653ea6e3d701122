#include "model/parameters/ParameterSource.h"

#include "platform/coding/Codable.h"

namespace quillora {
namespace {

struct Kind {
    std::string_view rawValue;
    std::string_view displayName;
    char shortcut;  // 0: none
    bool numbered;
};

// Indexed by the enumeration's value, in its declaration order.
constexpr Kind kinds[parameterSourceCount] = {
    {"audioUnit", "AUv3", 0, false},
    {"time", "Time", 0, false},
    {"fader", "Fader", 'f', false},
    {"lfo", "LFO", 'l', false},
    {"sequencer", "Sequencer", 's', false},
    {"color", "Color", 'c', false},
    {"quilloraListener", "Quillora Dozi", 0, false},
    {"audioLow", "Audio Range 1 (Kick)", 'b', false},
    {"audioHigh", "Audio Range 2 (Snare)", 'h', false},
    {"audioRange3", "Audio Range 3 (Hihat)", 0, false},
    {"audio", "Audio Band", 0, true},
    {"global", "Global Macro", 'g', true},
    {"chainMacro", "Macro", 'x', true},
    {"feedback", "Feedback", 0, false},
    {"trackMacro", "Track Macro", 't', true},
    {"globalSequencer", "Global Sequencer", 'j', true},
    {"osc", "OSC", 'k', false},
    {"artnet", "Art-Net", 0, false},
    {"zid", "ZID", 0, true},
    {"laser", "Laser", 'z', false},
    {"timeline", "Timeline", 0, false},
    {"transport", "Transport", 0, true},
    {"loop", "Rec", 'o', false},
    {"force", "Force", 'p', true},
    {"globalLFO", "Global LFO", 'u', true},
    {"globalValue", "Global Signal", 'v', true},
    {"vision", "Vision", 0, true},
    {"melBand", "Mel Band", 0, true},
    {"mfcc", "Timbre (MFCC)", 0, true},
    {"chroma", "Chromagram", 0, true},
    {"tonal", "Key / Tonality", 0, true},
    {"onset", "Onset", 0, true},
    {"onsetStrength", "Onset Strength", 0, true},
    {"bpm", "BPM", 0, true},
    {"beat", "Beat", 0, true},
    {"beatPhase", "Beat Phase", 0, true},
    {"beatConfidence", "Beat Confidence", 0, true},
    {"rhythm", "Rhythm", 0, true},
    {"energy", "Energy", 0, false},
    {"rhythmDominant", "Rhythm Dominant", 0, true},
    {"sound", "Sound", 0, true},
    {"keyboard", "Keyboard", 'y', false},
    {"mouse", "Mouse", 0, false},
    {"midi", "MIDI", 'm', false},
    {"mod1", "MOD (legacy)", 0, false},
    {"mod2", "MOD (legacy)", 0, false},
    {"mod3", "MOD (legacy)", 0, false},
    {"global1", "Global (legacy)", 0, false},
    {"global2", "Global (legacy)", 0, false},
    {"global3", "Global (legacy)", 0, false},
    {"global4", "Global (legacy)", 0, false},
    {"global5", "Global (legacy)", 0, false},
    {"global6", "Global (legacy)", 0, false},
    {"global7", "Global (legacy)", 0, false},
    {"global8", "Global (legacy)", 0, false},
};

const Kind& kindOf(ParameterSource source) { return kinds[static_cast<size_t>(source)]; }

}  // namespace

std::string_view rawValue(ParameterSource source) { return kindOf(source).rawValue; }

std::optional<ParameterSource> parameterSourceFromRawValue(std::string_view text) {
    for (int i = 0; i < parameterSourceCount; ++i)
        if (kinds[i].rawValue == text) return static_cast<ParameterSource>(i);
    return std::nullopt;
}

std::string_view displayName(ParameterSource source) { return kindOf(source).displayName; }

std::optional<char> shortcutKey(ParameterSource source) {
    char key = kindOf(source).shortcut;
    if (key == 0) return std::nullopt;
    return key;
}

std::string menuTitle(ParameterSource source) {
    std::string title(displayName(source));
    if (auto key = shortcutKey(source)) {
        title += " \u2303";
        title += static_cast<char>(*key - 'a' + 'A');
    }
    return title;
}

bool hasNumberedChannels(ParameterSource source) { return kindOf(source).numbered; }

ParameterSource Coding<ParameterSource>::decode(const Decoder& decoder) {
    std::string text = decoder.singleValueContainer().decode<std::string>();
    return parameterSourceFromRawValue(text).value_or(ParameterSource::fader);
}

void Coding<ParameterSource>::encode(Encoder& encoder, ParameterSource source) {
    encoder.singleValueContainer().encode(rawValue(source));
}

}  // namespace quillora
