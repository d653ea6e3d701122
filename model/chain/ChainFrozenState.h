#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace quillora {

class VideoEffect;

// A chain baked into one shader: its three effect lists as they were, the baked shader and the
// parameters exposed on it. Immutable once built.
struct ChainFrozenState {
    struct ExposedParam {
        int64_t effectIndex = 0;
        std::string originalParamName;
        std::string exposedName;
        bool isMapped = false;
        friend bool operator==(const ExposedParam&, const ExposedParam&) = default;
    };

    std::vector<std::shared_ptr<VideoEffect>> originalVideoEffects;
    std::vector<std::shared_ptr<VideoEffect>> originalPreFeedback;
    std::vector<std::shared_ptr<VideoEffect>> originalPostFeedback;
    std::string frozenShaderPath;
    std::vector<ExposedParam> exposedParameters;
    int64_t effectCount = 0;
};

}  // namespace quillora
