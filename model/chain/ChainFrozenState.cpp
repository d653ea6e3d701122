#include "model/chain/ChainFrozenState.h"

#include "model/track/VideoEffect.h"
#include "platform/coding/Codable.h"

namespace quillora {

using EffectList = std::vector<std::shared_ptr<VideoEffect>>;

ChainFrozenState::ExposedParam ChainFrozenState::ExposedParam::decode(const Decoder& decoder) {
    KeyedDecodingContainer container = decoder.container();
    ExposedParam param;
    param.effectIndex = container.decode<int64_t>("effectIndex");
    param.originalParamName = container.decode<std::string>("originalParamName");
    param.exposedName = container.decode<std::string>("exposedName");
    param.isMapped = container.decode<bool>("isMapped");
    return param;
}

void ChainFrozenState::ExposedParam::encode(Encoder& encoder) const {
    KeyedEncodingContainer container = encoder.container();
    container.encode("effectIndex", effectIndex);
    container.encode("originalParamName", originalParamName);
    container.encode("exposedName", exposedName);
    container.encode("isMapped", isMapped);
}

ChainFrozenState ChainFrozenState::decode(const Decoder& decoder) {
    KeyedDecodingContainer container = decoder.container();
    ChainFrozenState state;
    state.originalVideoEffects = container.decode<EffectList>("originalVideoEffects");
    state.originalPreFeedback = container.decode<EffectList>("originalPreFeedback");
    state.originalPostFeedback = container.decode<EffectList>("originalPostFeedback");
    state.frozenShaderPath = container.decode<std::string>("frozenShaderPath");
    state.exposedParameters = container.decode<std::vector<ExposedParam>>("exposedParameters");
    state.effectCount = container.decode<int64_t>("effectCount");
    return state;
}

void ChainFrozenState::encode(Encoder& encoder) const {
    KeyedEncodingContainer container = encoder.container();
    container.encode("originalVideoEffects", originalVideoEffects);
    container.encode("originalPreFeedback", originalPreFeedback);
    container.encode("originalPostFeedback", originalPostFeedback);
    container.encode("frozenShaderPath", frozenShaderPath);
    container.encode("exposedParameters", exposedParameters);
    container.encode("effectCount", effectCount);
}

}  // namespace quillora
