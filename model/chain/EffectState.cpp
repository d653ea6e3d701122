#include "model/chain/EffectState.h"

#include "platform/coding/StoredLists.h"
#include "platform/coding/Codable.h"
#include "platform/coding/StoredLimits.h"

namespace quillora {

EffectState EffectState::decode(const Decoder& decoder) {
    KeyedDecodingContainer container = decoder.container();
    EffectState state;
    state.isEnabled = container.decode<bool>("isEnabled");
    state.mix = container.decode<float>("mix");
    // One unreadable parameter state is left out; the list itself is required.
    auto parameters =
        decodeEachIfPresent<EffectParameterState>(container, "parameters", limits::maximumChainMappings);
    // Missing or null: the required key's own error.
    state.parameters =
        parameters ? std::move(*parameters) : container.decode<std::vector<EffectParameterState>>("parameters");
    state.mediaSelected = container.decodeIfPresent<int64_t>("mediaSelected");
    state.textureSource = container.decodeIfPresent<TextureSource>("textureSource");
    state.blendMode = container.decodeIfPresent<std::string>("blendMode");
    state.blendBlackOut = container.decodeIfPresent<bool>("blendBlackOut");
    state.settings = container.decodeIfPresent<std::map<std::string, std::string>>("settings");
    return state;
}

void EffectState::encode(Encoder& encoder) const {
    KeyedEncodingContainer container = encoder.container();
    container.encode("isEnabled", isEnabled);
    container.encode("mix", mix);
    container.encode("parameters", parameters);
    container.encodeIfPresent("mediaSelected", mediaSelected);
    container.encodeIfPresent("textureSource", textureSource);
    container.encodeIfPresent("blendMode", blendMode);
    container.encodeIfPresent("blendBlackOut", blendBlackOut);
    container.encodeIfPresent("settings", settings);
}

}  // namespace quillora
