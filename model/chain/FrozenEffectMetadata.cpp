#include "model/chain/FrozenEffectMetadata.h"

#include <algorithm>

#include "model/track/VideoEffect.h"
#include "platform/coding/StoredLists.h"
#include "platform/coding/Codable.h"
#include "platform/coding/StoredLimits.h"

namespace quillora {
namespace {

// Metadata inside the effect slots of metadata: deeper than any freeze would go, shallow
// enough that a crafted file cannot exhaust the stack.
constexpr int maximumMetadataNesting = limits::maximumChainNesting;
thread_local int metadataDecodeDepth = 0;

struct MetadataDecodeDepth {
    MetadataDecodeDepth() { ++metadataDecodeDepth; }
    ~MetadataDecodeDepth() { --metadataDecodeDepth; }
};

}  // namespace

FrozenEffectMetadata::ExposedSelection FrozenEffectMetadata::ExposedSelection::decode(const Decoder& decoder) {
    KeyedDecodingContainer container = decoder.container();
    ExposedSelection selection;
    selection.effectIndex = container.decode<int64_t>("effectIndex");
    selection.paramName = container.decode<std::string>("paramName");
    return selection;
}

void FrozenEffectMetadata::ExposedSelection::encode(Encoder& encoder) const {
    KeyedEncodingContainer container = encoder.container();
    container.encode("effectIndex", effectIndex);
    container.encode("paramName", paramName);
}

bool operator==(const FrozenEffectMetadata& a, const FrozenEffectMetadata& b) {
    auto sameSlot = [](const std::shared_ptr<VideoEffect>& x, const std::shared_ptr<VideoEffect>& y) {
        return x && y ? x->id == y->id : x == y;
    };
    return std::equal(a.originalEffects.begin(), a.originalEffects.end(), b.originalEffects.begin(),
                      b.originalEffects.end(), sameSlot) &&
           a.exposedParams == b.exposedParams;
}

FrozenEffectMetadata FrozenEffectMetadata::decode(const Decoder& decoder) {
    MetadataDecodeDepth depth;
    KeyedDecodingContainer container = decoder.container();
    if (metadataDecodeDepth > maximumMetadataNesting)
        throw DecodingError::dataCorrupted(container, "Frozen effect metadata is nested too deeply.");
    FrozenEffectMetadata metadata;
    // Selections name effects by their place, so the effects are read whole; only a selection
    // that cannot be read is left out.
    metadata.originalEffects =
        decodeWholeList<std::shared_ptr<VideoEffect>>(container, "originalEffects", limits::maximumChainEffects);
    auto selections = decodeEachIfPresent<ExposedSelection>(container, "exposedParams", limits::maximumChainMappings);
    metadata.exposedParams =
        selections ? std::move(*selections) : container.decode<std::vector<ExposedSelection>>("exposedParams");
    return metadata;
}

void FrozenEffectMetadata::encode(Encoder& encoder) const {
    KeyedEncodingContainer container = encoder.container();
    container.encode("originalEffects", originalEffects);
    container.encode("exposedParams", exposedParams);
}

}  // namespace quillora
