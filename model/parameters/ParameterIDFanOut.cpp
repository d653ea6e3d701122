#include "model/parameters/ParameterIDFanOut.h"

#include <algorithm>

#include "model/chain/Chain.h"
#include "model/parameters/ChainIndexEntries.h"
#include "model/parameters/VideoEffectIndexEntries.h"
#include "model/track/VideoEffect.h"

namespace quillora {
namespace {

std::vector<UUID> idsOf(const std::vector<ParameterIndexEntry>& entries) {
    std::vector<UUID> ids;
    ids.reserve(entries.size());
    for (const ParameterIndexEntry& entry : entries) ids.push_back(entry.id);
    return ids;
}

}  // namespace

ParameterIDFanOut ParameterIDFanOut::init(const std::vector<UUID>& sources, const std::vector<UUID>& targets) {
    ParameterIDFanOut fanOut;
    size_t count = std::min(sources.size(), targets.size());
    fanOut.entries.reserve(count);
    for (size_t i = 0; i < count; ++i) fanOut.entries.push_back({sources[i], targets[i]});
    return fanOut;
}

std::optional<ParameterIDFanOut> ParameterIDFanOut::betweenChains(const Chain& source, const Chain& target) {
    std::vector<UUID> sources = idsOf(ChainIndexEntries::entries(source, ""));
    std::vector<UUID> targets = idsOf(ChainIndexEntries::entries(target, ""));
    if (sources.size() != targets.size()) return std::nullopt;
    return init(sources, targets);
}

std::optional<ParameterIDFanOut> ParameterIDFanOut::betweenEffectLists(
    const std::vector<std::shared_ptr<VideoEffect>>& sources,
    const std::vector<std::shared_ptr<VideoEffect>>& targets) {
    if (sources.size() != targets.size()) return std::nullopt;
    ParameterIDFanOut fanOut;
    for (size_t i = 0; i < sources.size(); ++i) {
        if (!sources[i] || !targets[i]) continue;
        std::vector<UUID> from = idsOf(VideoEffectIndexEntries::entries(*sources[i], ""));
        std::vector<UUID> to = idsOf(VideoEffectIndexEntries::entries(*targets[i], ""));
        if (from.size() != to.size()) continue;
        for (size_t k = 0; k < from.size(); ++k) fanOut.entries.push_back({from[k], to[k]});
    }
    return fanOut;
}

}  // namespace quillora
