#include "model/chain/ChainFrozenState.h"

#include "model/track/VideoEffect.h"
#include "platform/coding/StoredLists.h"
#include "platform/coding/Codable.h"
#include "platform/coding/StoredLimits.h"

namespace quillora {

using EffectList = std::vector<std::shared_ptr<VideoEffect>>;

namespace {

EffectList readEffects(const KeyedDecodingContainer& container, std::string_view key) {
    return decodeWholeList<std::shared_ptr<VideoEffect>>(container, key, limits::maximumChainEffects);
}

}  // namespace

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
    // The exposed parameters name effects by their place in these lists, so the lists are read
    // whole; only an exposed parameter that cannot be read is left out.
    state.originalVideoEffects = readEffects(container, "originalVideoEffects");
    state.originalPreFeedback = readEffects(container, "originalPreFeedback");
    state.originalPostFeedback = readEffects(container, "originalPostFeedback");
    state.frozenShaderPath = container.decode<std::string>("frozenShaderPath");
    auto exposed = decodeEachIfPresent<ExposedParam>(container, "exposedParameters", limits::maximumChainMappings);
    state.exposedParameters =
        exposed ? std::move(*exposed) : container.decode<std::vector<ExposedParam>>("exposedParameters");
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
