#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/coding/CodingFwd.h"

namespace quillora {

class VideoEffect;

// A chain baked into one shader: its three effect lists as they were, the baked shader and the
// parameters exposed on it. Immutable once built (chains hold it as a pointer to const). It has
// no equality: nothing compares two of them.
struct ChainFrozenState {
    struct ExposedParam {
        // Index of the source effect in the lists as they were before freezing.
        int64_t effectIndex = 0;
        std::string originalParamName;
        // The parameter's name on the baked shader.
        std::string exposedName;
        bool isMapped = false;

        friend bool operator==(const ExposedParam&, const ExposedParam&) = default;

        static ExposedParam decode(const Decoder& decoder);
        void encode(Encoder& encoder) const;
    };

    std::vector<std::shared_ptr<VideoEffect>> originalVideoEffects;
    std::vector<std::shared_ptr<VideoEffect>> originalPreFeedback;
    std::vector<std::shared_ptr<VideoEffect>> originalPostFeedback;
    std::string frozenShaderPath;
    std::vector<ExposedParam> exposedParameters;
    int64_t effectCount = 0;

    // Keys are the field names; every key is written and required.
    static ChainFrozenState decode(const Decoder& decoder);
    void encode(Encoder& encoder) const;
};

template <>
struct Coding<ChainFrozenState::ExposedParam> {
    static std::string typeName() { return "ChainFrozenState.ExposedParam"; }
    static ChainFrozenState::ExposedParam decode(const Decoder& decoder) {
        return ChainFrozenState::ExposedParam::decode(decoder);
    }
    static void encode(Encoder& encoder, const ChainFrozenState::ExposedParam& param) { param.encode(encoder); }
};

template <>
struct Coding<ChainFrozenState> {
    static std::string typeName() { return "ChainFrozenState"; }
    static ChainFrozenState decode(const Decoder& decoder) { return ChainFrozenState::decode(decoder); }
    static void encode(Encoder& encoder, const ChainFrozenState& state) { state.encode(encoder); }
};

}  // namespace quillora
