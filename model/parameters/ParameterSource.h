#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/coding/CodingFwd.h"

namespace quillora {

// The kinds of control source a parameter value can be mapped to, in their stored order.
enum class ParameterSource : uint8_t {
    audioUnit,
    time,
    fader,
    lfo,
    sequencer,
    color,
    quilloraListener,
    audioLow,
    audioHigh,
    audioRange3,
    audio,
    global,
    chainMacro,
    feedback,
    trackMacro,
    globalSequencer,
    osc,
    artnet,
    zid,
    laser,
    timeline,
    transport,
    loop,
    force,
    globalLFO,
    globalValue,
    vision,
    melBand,
    mfcc,
    chroma,
    tonal,
    onset,
    onsetStrength,
    bpm,
    beat,
    beatPhase,
    beatConfidence,
    rhythm,
    energy,
    rhythmDominant,
    sound,
    keyboard,
    mouse,
    midi,
    mod1,
    mod2,
    mod3,
    global1,
    global2,
    global3,
    global4,
    global5,
    global6,
    global7,
    global8,
};

inline constexpr int parameterSourceCount = 55;

// The stored string: the case name.
std::string_view rawValue(ParameterSource source);
// Exact, case-sensitive match; none for a text that names no kind.
std::optional<ParameterSource> parameterSourceFromRawValue(std::string_view rawValue);

std::string_view displayName(ParameterSource source);
// The letter of the Control-key shortcut that picks the kind in menus, when it has one.
std::optional<char> shortcutKey(ParameterSource source);
// The display name, followed by " ⌃" and the shortcut letter in upper case when there is one.
std::string menuTitle(ParameterSource source);
// Kinds whose default mapping name carries the channel number.
bool hasNumberedChannels(ParameterSource source);

// The label of compact tiles; the display name where the kind has no shorter one.
std::string_view shortLabel(ParameterSource source);
// A system symbol name.
std::string_view iconName(ParameterSource source);

// The platform's named colours that kinds are shown in; vision has a fixed violet of its own
// (sRGB 0.72, 0.28, 0.88) and the legacy MOD kinds the application's "sand".
enum class ParameterSourceColor : uint8_t {
    orange,
    purple,
    green,
    indigo,
    blue,
    pink,
    yellow,
    brown,
    red,
    violet,
    sand
};
ParameterSourceColor color(ParameterSource source);

// The compact badge of a mapping of this kind on the given channel ("A1", "B·BPM", "S1 ENV"...).
std::string badgeLabel(ParameterSource source, int64_t channel);

bool isAudioBand(ParameterSource source);
bool isRhythm(ParameterSource source);
// midi, osc, keyboard, mouse, artnet, zid.
bool isControlInputKind(ParameterSource source);
const std::vector<ParameterSource>& controlInputs();

// Stored as its string; a string that names no kind reads as fader, anything else fails.
template <>
struct Coding<ParameterSource> {
    static std::string typeName() { return "ParameterSource"; }
    static ParameterSource decode(const Decoder& decoder);
    static void encode(Encoder& encoder, ParameterSource source);
};

}  // namespace quillora
