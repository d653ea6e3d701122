#include "model/values/TextureTapEntries.h"

#include "model/chain/Chain.h"
#include "model/chain/VisitedChains.h"
#include "model/project/Project.h"
#include "model/track/ISFRenderWrapper.h"
#include "model/track/RendererPayload.h"
#include "model/track/Track.h"
#include "model/track/VideoEffect.h"

namespace quillora {

namespace {

constexpr const char* separator = " › ";

std::shared_ptr<Chain> nestedChainOf(const VideoEffect& slot) {
    const ISFRenderWrapper& renderer = slot.renderer.get();
    return renderer.kind() == ISFRenderWrapper::Kind::chain ? renderer.nestedChain() : nullptr;
}

std::optional<UUID> depthStampIdOf(const VideoEffect& slot) {
    const ISFRenderWrapper& renderer = slot.renderer.get();
    if (renderer.kind() != ISFRenderWrapper::Kind::gpuEffect) return std::nullopt;
    std::shared_ptr<RendererPayload> payload = renderer.payloadObject();
    if (auto* stamp = dynamic_cast<const DepthStampPreviewing*>(payload.get())) return stamp->depthStampRendererId();
    return std::nullopt;
}

void appendEntries(const Chain& chain, bool includeSelf, const VisitedChains& path,
                   std::vector<TextureTapEntry>& entries) {
    if (path.contains(chain.id)) return;
    VisitedChains inner(path, chain.id);
    if (includeSelf) entries.push_back({chain.id, chain.name.get() + " (output)", true});
    int64_t number = 0;
    for (const auto& [slot, listLabel] : TextureTaps::labeledSlots(chain)) {
        ++number;
        std::string prefix = listLabel ? *listLabel + " " + std::to_string(number) : std::to_string(number);
        std::string label = prefix + ". " + slot->name();
        entries.push_back({slot->id, label, false});
        if (auto stamp = depthStampIdOf(*slot)) entries.push_back({*stamp, label + " (preview)", false});
        if (auto nested = nestedChainOf(*slot)) appendEntries(*nested, true, inner, entries);
    }
}

std::optional<std::vector<std::string>> effectTrail(const Chain& chain, const UUID& id, const VisitedChains& path) {
    if (path.contains(chain.id)) return std::nullopt;
    VisitedChains inner(path, chain.id);
    for (const auto& [slot, listLabel] : TextureTaps::labeledSlots(chain)) {
        if (slot->id == id) return std::vector<std::string>{slot->name()};
        if (auto stamp = depthStampIdOf(*slot); stamp && *stamp == id)
            return std::vector<std::string>{slot->name() + " (preview)"};
        if (auto nested = nestedChainOf(*slot)) {
            if (auto trail = effectTrail(*nested, id, inner)) {
                trail->insert(trail->begin(), nested->name.get());
                return trail;
            }
        }
    }
    return std::nullopt;
}

std::optional<std::vector<std::string>> chainTrail(const Chain& chain, const UUID& id, const VisitedChains& path) {
    if (chain.id == id) return std::vector<std::string>{chain.name.get()};
    if (path.contains(chain.id)) return std::nullopt;
    VisitedChains inner(path, chain.id);
    for (const auto& labeled : TextureTaps::labeledSlots(chain)) {
        auto nested = nestedChainOf(*labeled.slot);
        if (!nested) continue;
        if (auto trail = chainTrail(*nested, id, inner)) {
            trail->insert(trail->begin(), chain.name.get());
            return trail;
        }
    }
    return std::nullopt;
}

std::string joined(std::vector<std::string> parts) {
    std::string text;
    for (size_t i = 0; i < parts.size(); ++i) text += (i ? separator : "") + parts[i];
    return text;
}

}  // namespace

std::vector<TextureTaps::LabeledSlot> TextureTaps::labeledSlots(const Chain& chain) {
    std::vector<LabeledSlot> slots;
    bool feedback = chain.isFeedback.get();
    if (feedback)
        for (const auto& slot : chain.preFeedback.get())
            if (slot) slots.push_back({slot, "Pre"});
    for (const auto& slot : chain.videoEffects.get())
        if (slot) slots.push_back({slot, std::nullopt});
    if (feedback)
        for (const auto& slot : chain.postFeedback.get())
            if (slot) slots.push_back({slot, "Post"});
    return slots;
}

std::vector<TextureTapEntry> TextureTaps::textureTapEntries(const Chain& chain, bool includeSelf) {
    std::vector<TextureTapEntry> entries;
    VisitedChains path;
    appendEntries(chain, includeSelf, path, entries);
    return entries;
}

std::optional<std::vector<std::string>> TextureTaps::trailToEffect(const Chain& chain, const UUID& id) {
    VisitedChains path;
    return effectTrail(chain, id, path);
}

std::optional<std::vector<std::string>> TextureTaps::trailToChain(const Chain& chain, const UUID& id) {
    VisitedChains path;
    return chainTrail(chain, id, path);
}

std::string TextureTaps::effectLocationLabel(const Project& project, const UUID& effectId) {
    for (const auto& track : project.tracks.get()) {
        if (!track) continue;
        for (const auto& chain : track->modules()) {
            if (!chain) continue;
            if (auto trail = trailToEffect(*chain, effectId)) {
                trail->insert(trail->begin(), {track->name.get(), chain->name.get()});
                return joined(std::move(*trail));
            }
        }
    }
    for (const auto& chain : project.embeddedChains.get()) {
        if (!chain) continue;
        if (auto trail = trailToEffect(*chain, effectId)) {
            trail->insert(trail->begin(), {"Offscreen", chain->name.get()});
            return joined(std::move(*trail));
        }
    }
    return "Effect (missing)";
}

std::string TextureTaps::chainLocationLabel(const Project& project, const UUID& chainId) {
    for (const auto& track : project.tracks.get()) {
        if (!track) continue;
        for (const auto& chain : track->modules()) {
            if (!chain) continue;
            if (auto trail = trailToChain(*chain, chainId)) {
                trail->insert(trail->begin(), track->name.get());
                return joined(std::move(*trail));
            }
        }
    }
    for (const auto& chain : project.embeddedChains.get()) {
        if (!chain) continue;
        if (auto trail = trailToChain(*chain, chainId)) {
            trail->insert(trail->begin(), "Offscreen");
            return joined(std::move(*trail));
        }
    }
    return "Chain (missing)";
}

}  // namespace quillora
