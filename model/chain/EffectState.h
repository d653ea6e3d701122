#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "model/chain/EffectParameterState.h"
#include "model/values/TextureSource.h"
#include "platform/coding/CodingFwd.h"

namespace quillora {

// The state of one effect slot in a chain snapshot: its switch, its mix, its renderer's
// parameter values and the media, texture, blend and renderer-setting choices it had.
struct EffectState {
    bool isEnabled = true;
    // The slot mixer's dry/wet value.
    float mix = 1;
    // Unique names within one list.
    std::vector<EffectParameterState> parameters;
    // The selected source of a GIF, image, text, external-video or capture renderer.
    std::optional<int64_t> mediaSelected;
    std::optional<TextureSource> textureSource;
    // The raw text of the slot mixer's blend mode.
    std::optional<std::string> blendMode;
    std::optional<bool> blendBlackOut;
    // Renderer settings offered as snapshot choices, by key ("video.playMode", "text.font"...).
    std::optional<std::map<std::string, std::string>> settings;

    friend bool operator==(const EffectState&, const EffectState&) = default;

    // "isEnabled", "mix" and "parameters" are required; the optional keys are written only when
    // set and read as none when missing or null.
    static EffectState decode(const Decoder& decoder);
    void encode(Encoder& encoder) const;
};

template <>
struct Coding<EffectState> {
    static std::string typeName() { return "EffectState"; }
    static EffectState decode(const Decoder& decoder) { return EffectState::decode(decoder); }
    static void encode(Encoder& encoder, const EffectState& state) { state.encode(encoder); }
};

}  // namespace quillora
