#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/uuid/UUID.h"

namespace quillora {

class Chain;
class Project;
class VideoEffect;

// One point a texture input can tap in the picker: an effect slot's output (or a depth-stamp
// slot's preview), or a whole chain's output. Built on demand, never stored.
struct TextureTapEntry {
    UUID id;
    std::string label;
    bool isChain = false;
    friend bool operator==(const TextureTapEntry&, const TextureTapEntry&) = default;
};

// Implemented by a GPU effect payload that stamps depth: its preview renderer can be tapped on
// its own.
class DepthStampPreviewing {
public:
    virtual ~DepthStampPreviewing() = default;
    virtual UUID depthStampRendererId() const = 0;
};

// The tap points of chains and readable locations of slots and chains, walking each chain's
// lists in display order and descending into nested chains. A chain already on the path (one
// that holds itself) is not entered again. Main thread.
class TextureTaps {
public:
    struct LabeledSlot {
        std::shared_ptr<VideoEffect> slot;
        std::optional<std::string> listLabel;
    };
    // Pre-feedback slots ("Pre"), main slots, post-feedback slots ("Post"); the feedback lists
    // only on a feedback chain.
    static std::vector<LabeledSlot> labeledSlots(const Chain& chain);
    static std::vector<TextureTapEntry> textureTapEntries(const Chain& chain, bool includeSelf);
    static std::optional<std::vector<std::string>> trailToEffect(const Chain& chain, const UUID& id);
    static std::optional<std::vector<std::string>> trailToChain(const Chain& chain, const UUID& id);

    // "track › chain › … › slot", "Offscreen › chain › … › slot" for an embedded chain, else
    // "Effect (missing)"; the master track is not searched.
    static std::string effectLocationLabel(const Project& project, const UUID& effectId);
    static std::string chainLocationLabel(const Project& project, const UUID& chainId);
};

}  // namespace quillora
