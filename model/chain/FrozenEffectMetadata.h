#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/coding/CodingFwd.h"

namespace quillora {

class VideoEffect;

// What an effect slot that stands for several frozen effects keeps of them: the slots it
// replaces and the parameters chosen for exposure.
struct FrozenEffectMetadata {
    struct ExposedSelection {
        // Index into originalEffects.
        int64_t effectIndex = 0;
        std::string paramName;

        friend bool operator==(const ExposedSelection&, const ExposedSelection&) = default;

        static ExposedSelection decode(const Decoder& decoder);
        void encode(Encoder& encoder) const;
    };

    std::vector<std::shared_ptr<VideoEffect>> originalEffects;
    std::vector<ExposedSelection> exposedParams;

    // Effect slots compare by id, position by position; their contents do not count.
    friend bool operator==(const FrozenEffectMetadata& a, const FrozenEffectMetadata& b);

    // Keys are the field names; every key is written and required. The effect slots inside may
    // carry metadata of their own, so nesting is limited.
    static FrozenEffectMetadata decode(const Decoder& decoder);
    void encode(Encoder& encoder) const;
};

template <>
struct Coding<FrozenEffectMetadata::ExposedSelection> {
    static std::string typeName() { return "FrozenEffectMetadata.ExposedSelection"; }
    static FrozenEffectMetadata::ExposedSelection decode(const Decoder& decoder) {
        return FrozenEffectMetadata::ExposedSelection::decode(decoder);
    }
    static void encode(Encoder& encoder, const FrozenEffectMetadata::ExposedSelection& selection) {
        selection.encode(encoder);
    }
};

template <>
struct Coding<FrozenEffectMetadata> {
    static std::string typeName() { return "FrozenEffectMetadata"; }
    static FrozenEffectMetadata decode(const Decoder& decoder) { return FrozenEffectMetadata::decode(decoder); }
    static void encode(Encoder& encoder, const FrozenEffectMetadata& metadata) { metadata.encode(encoder); }
};

}  // namespace quillora
