#include "model/chain/EffectState.h"

#include "platform/coding/Codable.h"

namespace quillora {

EffectState EffectState::decode(const Decoder& decoder) {
    KeyedDecodingContainer container = decoder.container();
    EffectState state;
    state.isEnabled = container.decode<bool>("isEnabled");
    state.mix = container.decode<float>("mix");
    state.parameters = container.decode<std::vector<EffectParameterState>>("parameters");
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
