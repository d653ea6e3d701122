#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/track/OpaqueStoredForm.h"
#include "model/track/TrackType.h"
#include "platform/coding/CodingFwd.h"
#include "platform/observe/ObservableObject.h"
#include "platform/observe/Published.h"
#include "platform/uuid/UUID.h"

namespace quillora {

class Chain;
class VideoEffect;

// One reusable effect chain: a saved chain of the library, or a chain about to be added to a
// track, with the effects locked to the track it came from and the kind of track it belongs
// on. Shared, not copied, by whoever shows or applies it; two presets are equal when their ids
// are.
class ChainPreset : public ObservableObject {
    struct Token {};

public:
    // A preset of the chain, sharing the chain's identity; no locked effects, image or
    // published id.
    static std::shared_ptr<ChainPreset> create(std::shared_ptr<Chain> chain, bool isFeedback,
                                               std::optional<std::filesystem::path> localURL, bool isLayer,
                                               std::optional<TrackType> chainTrackType);
    ChainPreset(Token, std::shared_ptr<Chain> chain, bool isFeedback, std::optional<std::filesystem::path> localURL,
                bool isLayer, std::optional<TrackType> chainTrackType);
    ChainPreset(const ChainPreset&) = delete;
    ChainPreset& operator=(const ChainPreset&) = delete;

    friend bool operator==(const ChainPreset& a, const ChainPreset& b) { return a.id == b.id; }

    UUID id;
    // Never null.
    const std::shared_ptr<Chain>& chain() const { return chain_; }
    std::vector<std::shared_ptr<VideoEffect>> lockedEffects;
    // The compressed preview picture.
    std::optional<std::string> image;
    Published<bool> isFeedback{false, this};
    bool isLayer = false;
    // The type of the track the chain was saved from; absent for old presets.
    std::optional<TrackType> chainTrackType;
    Published<std::optional<std::string>> publishedId{std::nullopt, this};
    std::optional<std::filesystem::path> localURL;
    // MIDI mappings of the chain's parameters, kept as stored: a list alternating a parameter's
    // identifier and its mapping.
    std::optional<OpaqueStoredForm> parameterMidiMaps;

    // The kind of track the preset makes: a source kind gives a layer, a point cloud a 3-D
    // track, any other stored type itself; without one, a feedback loop for a feedback chain,
    // else a layer for a layer chain, else an effect bus.
    TrackType resolvedTrackType() const;

    // The saved-chain document. Reading needs "chain", "locked_effects" and "is_feedback"; the
    // other members fall back to their fresh values when unreadable, and a locked effect that
    // cannot be read is left out on its own. Each reading gets a new identity.
    static std::shared_ptr<ChainPreset> decode(const Decoder& decoder);
    void encode(Encoder& encoder) const;

private:
    std::shared_ptr<Chain> chain_;
};

template <>
struct Coding<ChainPreset> {
    static std::string typeName() { return "ChainPreset"; }
    static std::shared_ptr<ChainPreset> decode(const Decoder& decoder) { return ChainPreset::decode(decoder); }
    static void encode(Encoder& encoder, const ChainPreset& preset) { preset.encode(encoder); }
};

}  // namespace quillora

template <>
struct std::hash<quillora::ChainPreset> {
    size_t operator()(const quillora::ChainPreset& preset) const noexcept {
        return std::hash<quillora::UUID>()(preset.id);
    }
};
