#include "model/parameters/ParameterSource.h"

#include <initializer_list>

#include "model/parameters/VisionMappingType.h"
#include "model/sources/SoundSignalChannel.h"
#include "model/sources/ZIDDeckField.h"
#include "platform/coding/Codable.h"

namespace quillora {
namespace {

struct Kind {
    std::string_view rawValue;
    std::string_view displayName;
    char shortcut;  // 0: none
    bool numbered;
    std::string_view shortLabel;  // empty: the display name
    ParameterSourceColor color;
    std::string_view icon;
};

using enum ParameterSourceColor;

// Indexed by the enumeration's value, in its declaration order.
constexpr Kind kinds[parameterSourceCount] = {
    {"audioUnit", "AUv3", 0, false, "", orange, "waveform.badge.plus"},
    {"time", "Time", 0, false, "", purple, "clock"},
    {"fader", "Fader", 'f', false, "", green, "slider.vertical.3"},
    {"lfo", "LFO", 'l', false, "", indigo, "waveform"},
    {"sequencer", "Sequencer", 's', false, "SEQ", indigo, "square.grid.3x3.fill"},
    {"color", "Color", 'c', false, "", blue, "paintpalette"},
    {"quilloraListener", "Quillora Dozi", 0, false, "Dozi", purple, "antenna.radiowaves.left.and.right"},
    {"audioLow", "Audio Range 1 (Kick)", 'b', false, "", pink, "waveform.circle"},
    {"audioHigh", "Audio Range 2 (Snare)", 'h', false, "", pink, "waveform.circle"},
    {"audioRange3", "Audio Range 3 (Hihat)", 0, false, "", pink, "waveform.circle"},
    {"audio", "Audio Band", 0, true, "", pink, "waveform.circle"},
    {"global", "Global Macro", 'g', true, "", yellow, "globe"},
    {"chainMacro", "Macro", 'x', true, "Macro", green, "square.stack.3d.up"},
    {"feedback", "Feedback", 0, false, "Feedback", green, "arrow.trianglehead.2.clockwise"},
    {"trackMacro", "Track Macro", 't', true, "Track Macro", brown, "square.stack.3d.down.forward"},
    {"globalSequencer", "Global Sequencer", 'j', true, "Global SEQ", orange, "waveform.path"},
    {"osc", "OSC", 'k', false, "OSC", purple, "network"},
    {"artnet", "Art-Net", 0, false, "Art-Net", purple, "lightbulb.led"},
    {"zid", "ZID", 0, true, "ZID", purple, "opticaldisc"},
    {"laser", "Laser", 'z', false, "Laser", red, "laser.burst"},
    {"timeline", "Timeline", 0, false, "TL", yellow, "timeline.selection"},
    {"transport", "Transport", 0, true, "", yellow, "playpause"},
    {"loop", "Rec", 'o', false, "REC", indigo, "repeat"},
    {"force", "Force", 'p', true, "Force", orange, "hand.point.up.braille"},
    {"globalLFO", "Global LFO", 'u', true, "Global LFO", orange, "waveform.circle"},
    {"globalValue", "Global Signal", 'v', true, "Global Signal", orange, "dial.medium"},
    {"vision", "Vision", 0, true, "Vision", violet, "figure.stand"},
    {"melBand", "Mel Band", 0, true, "", green, "waveform.and.magnifyingglass"},
    {"mfcc", "Timbre (MFCC)", 0, true, "", green, "waveform.badge.mic"},
    {"chroma", "Chromagram", 0, true, "", green, "music.note"},
    {"tonal", "Key / Tonality", 0, true, "", green, "music.quarternote.3"},
    {"onset", "Onset", 0, true, "", orange, "metronome"},
    {"onsetStrength", "Onset Strength", 0, true, "", orange, "waveform.path.ecg"},
    {"bpm", "BPM", 0, true, "", orange, "gauge.with.dots.needle.33percent"},
    {"beat", "Beat", 0, true, "", orange, "metronome.fill"},
    {"beatPhase", "Beat Phase", 0, true, "", orange, "circle.lefthalf.filled"},
    {"beatConfidence", "Beat Confidence", 0, true, "", orange, "checkmark.shield"},
    {"rhythm", "Rhythm", 0, true, "", orange, "drum.fill"},
    {"energy", "Energy", 0, false, "", green, "bolt.circle"},
    {"rhythmDominant", "Rhythm Dominant", 0, true, "", orange, "drum"},
    {"sound", "Sound", 0, true, "", pink, "wind"},
    {"keyboard", "Keyboard", 'y', false, "KEY", pink, "keyboard"},
    {"mouse", "Mouse", 0, false, "Mouse", pink, "cursorarrow.motionlines"},
    {"midi", "MIDI", 'm', false, "MIDI", pink, "pianokeys"},
    {"mod1", "MOD (legacy)", 0, false, "", sand, "square.stack.3d.up"},
    {"mod2", "MOD (legacy)", 0, false, "", sand, "square.stack.3d.up"},
    {"mod3", "MOD (legacy)", 0, false, "", sand, "square.stack.3d.up"},
    {"global1", "Global (legacy)", 0, false, "", blue, "globe"},
    {"global2", "Global (legacy)", 0, false, "", blue, "globe"},
    {"global3", "Global (legacy)", 0, false, "", blue, "globe"},
    {"global4", "Global (legacy)", 0, false, "", blue, "globe"},
    {"global5", "Global (legacy)", 0, false, "", blue, "globe"},
    {"global6", "Global (legacy)", 0, false, "", blue, "globe"},
    {"global7", "Global (legacy)", 0, false, "", blue, "globe"},
    {"global8", "Global (legacy)", 0, false, "", blue, "globe"},
};

// n + 1 in decimal; the largest channel does not overflow.
std::string numbered(std::string_view prefix, int64_t channel) {
    if (channel >= 0) return std::string(prefix) + std::to_string(static_cast<uint64_t>(channel) + 1);
    return std::string(prefix) + std::to_string(channel + 1);
}

std::string zidBadge(int64_t channel) {
    if (channel == 64) return "XFADE";
    if (channel == 65) return "ACTIVE";
    if (channel >= 66 && channel <= 79) return "ZID";
    int64_t field = channel < 0 ? 0 : channel % 16;
    int64_t deck = channel < 0 ? 0 : channel / 16;
    auto kind = zidDeckFieldFromRawValue(field);
    if (!kind) return "ZID";
    return std::string(zidDeckLetter(deck)) + "\u00B7" + std::string(shortLabel(*kind));
}

std::string pick(std::initializer_list<std::string_view> labels, int64_t channel, std::string_view otherwise) {
    if (channel < 0 || static_cast<size_t>(channel) >= labels.size()) return std::string(otherwise);
    return std::string(labels.begin()[channel]);
}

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

std::string_view shortLabel(ParameterSource source) {
    const Kind& kind = kindOf(source);
    return kind.shortLabel.empty() ? kind.displayName : kind.shortLabel;
}

std::string_view iconName(ParameterSource source) { return kindOf(source).icon; }

ParameterSourceColor color(ParameterSource source) { return kindOf(source).color; }

std::string badgeLabel(ParameterSource source, int64_t channel) {
    using enum ParameterSource;
    switch (source) {
        case audioUnit: return "AU";
        case time: return "TIME";
        case fader: return "FDR";
        case lfo: return "LFO";
        case sequencer: return "SEQ";
        case color: return "GM1";
        case quilloraListener: return "LST";
        case audioLow: return "A1";
        case audioHigh: return "A2";
        case audioRange3: return "A3";
        case audio: return numbered("A", channel);
        case global: return numbered("GM", channel);
        case chainMacro: return numbered("M", channel);
        case feedback: return "FB";
        case trackMacro: return numbered("T", channel);
        case globalSequencer: return "GSEQ";
        case osc: return "OSC";
        case artnet: {
            int64_t slot = channel % 512;
            if (slot < 0) slot += 512;
            return "CH " + std::to_string(slot + 1);
        }
        case zid: return zidBadge(channel);
        case laser: return "LASR";
        case timeline: return "TL";
        case transport: return channel == 1 ? "START" : "STOP";
        case loop: return "REC";
        case force: return "FRCE";
        case globalLFO: return "GLFO";
        case globalValue: return numbered("GV", channel);
        case vision: return visionBadgeLabel(channel);
        case melBand: return pick({"Sub", "Bass", "Low Mids", "High Mids", "Air"}, channel, "Mel");
        case mfcc: return pick({"Energy", "Brightness", "Texture", "Character", "Airiness"}, channel, "MFCC");
        case chroma: return pick({"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"}, channel, "C");
        case tonal: return channel == 0 ? "KEY" : channel == 1 ? "MODE" : "CONF";
        case onset: return "ONSET";
        case onsetStrength: return "ODF";
        case bpm: return "BPM";
        case beat: return "BEAT";
        case beatPhase: return "PHASE";
        case beatConfidence: return "CONF";
        case rhythm: return channel == 1 ? "SNR" : channel == 2 ? "HH" : "KCK";
        case energy: return "ENRG";
        case rhythmDominant: return channel == 1 ? "DOM S" : channel == 2 ? "DOM H" : "DOM K";
        case sound: {
            SoundSignalChannel decoded = SoundSignalChannel::initFromRawChannel(channel);
            return "S" + std::to_string(decoded.layerIndex + 1) + " " + std::string(shortLabel(decoded.signal));
        }
        case keyboard: return "KEY";
        case mouse: return channel == 0 ? "MX" : "MY";
        case midi: return "MIDI";
        case mod1:
        case mod2:
        case mod3: return numbered("M", channel);
        case global1:
        case global2:
        case global3:
        case global4:
        case global5:
        case global6:
        case global7:
        case global8: return numbered("G", channel);
    }
    return "";
}

bool isAudioBand(ParameterSource source) {
    using enum ParameterSource;
    return source == audioLow || source == audioHigh || source == audioRange3 || source == audio;
}

bool isRhythm(ParameterSource source) {
    return source == ParameterSource::rhythm || source == ParameterSource::rhythmDominant;
}

bool isControlInputKind(ParameterSource source) {
    using enum ParameterSource;
    return source == midi || source == osc || source == keyboard || source == mouse || source == artnet ||
           source == zid;
}

const std::vector<ParameterSource>& controlInputs() {
    static const std::vector<ParameterSource> kinds = {ParameterSource::midi,     ParameterSource::osc,
                                                       ParameterSource::keyboard, ParameterSource::mouse,
                                                       ParameterSource::artnet,   ParameterSource::zid};
    return kinds;
}

ParameterSource Coding<ParameterSource>::decode(const Decoder& decoder) {
    std::string text = decoder.singleValueContainer().decode<std::string>();
    return parameterSourceFromRawValue(text).value_or(ParameterSource::fader);
}

void Coding<ParameterSource>::encode(Encoder& encoder, ParameterSource source) {
    encoder.singleValueContainer().encode(rawValue(source));
}

}  // namespace quillora
