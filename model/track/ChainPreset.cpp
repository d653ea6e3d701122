#include "model/track/ChainPreset.h"

#include <nlohmann/json.hpp>

#include "model/chain/Chain.h"
#include "model/track/VideoEffect.h"
#include "platform/coding/Codable.h"
#include "platform/coding/StoredLimits.h"
#include "platform/coding/StoredLists.h"
#include "platform/log/Log.h"

namespace quillora {

std::shared_ptr<ChainPreset> ChainPreset::create(std::shared_ptr<Chain> chain, bool feedback,
                                                 std::optional<std::filesystem::path> location, bool layer,
                                                 std::optional<TrackType> trackType) {
    if (!chain) return nullptr;
    return std::make_shared<ChainPreset>(Token{}, std::move(chain), feedback, std::move(location), layer, trackType);
}

ChainPreset::ChainPreset(Token, std::shared_ptr<Chain> chain, bool feedback,
                         std::optional<std::filesystem::path> location, bool layer, std::optional<TrackType> trackType)
    : id(chain->id), isLayer(layer), chainTrackType(trackType), localURL(std::move(location)), chain_(std::move(chain)) {
    isFeedback = feedback;
}

TrackType ChainPreset::resolvedTrackType() const {
    if (chainTrackType) return currentTrackType(*chainTrackType);
    if (isFeedback.get()) return TrackType::feedbackLoop;
    return isLayer ? TrackType::layer : TrackType::effectBus;
}

namespace {

// The stored pairs of parameter identifier and mapping that can be used: a pair whose identifier
// is not one is left out, and so are the pairs beyond the cap. None when nothing usable is left
// of a value that is no such list.
std::optional<OpaqueStoredForm> readParameterMIDIMaps(const KeyedDecodingContainer& container) {
    std::optional<OpaqueStoredForm> stored = container.decodeLeniently<OpaqueStoredForm>("parameter_midi_maps");
    if (!stored) return std::nullopt;
    const nlohmann::json& list = stored->json();
    if (!list.is_array()) {
        logf("[CHAIN PRESET] left out the parameter MIDI maps: not a list");
        return std::nullopt;
    }
    const size_t pairs = std::min(list.size() / 2, limits::maximumChainMappings);
    nlohmann::json kept = nlohmann::json::array();
    size_t dropped = list.size() / 2 - pairs + list.size() % 2;
    for (size_t pair = 0; pair < pairs; ++pair) {
        const nlohmann::json& key = list[2 * pair];
        const nlohmann::json& map = list[2 * pair + 1];
        if (!key.is_string() || !UUID::fromString(key.get<std::string>()) || !map.is_object()) {
            ++dropped;
            continue;
        }
        kept.push_back(key);
        kept.push_back(map);
    }
    if (dropped > 0) logf("[CHAIN PRESET] left out %zu unreadable parameter MIDI map entries", dropped);
    return OpaqueStoredForm(kept);
}

}  // namespace

std::shared_ptr<ChainPreset> ChainPreset::decode(const Decoder& decoder) {
    KeyedDecodingContainer container = decoder.container();
    auto chain = container.decode<std::shared_ptr<Chain>>("chain");
    if (!chain) throw DecodingError::valueNotFound("Chain", decoder, "The preset holds no chain");
    auto effects = decodeEachIfPresent<std::shared_ptr<VideoEffect>>(container, "locked_effects",
                                                                     limits::maximumChainEffects);
    // Absent: keyNotFound; null: valueNotFound.
    if (!effects) container.decode<std::vector<std::shared_ptr<VideoEffect>>>("locked_effects");
    bool feedback = container.decode<bool>("is_feedback");

    auto preset = std::make_shared<ChainPreset>(Token{}, std::move(chain), feedback, std::nullopt,
                                                container.decodeLeniently<bool>("is_layer").value_or(false),
                                                container.decodeLeniently<TrackType>("chain_track_type"));
    preset->id = UUID::random();
    for (auto& effect : *effects)
        if (effect) preset->lockedEffects.push_back(std::move(effect));
    preset->image = container.decodeLeniently<std::string>("image");
    preset->publishedId = container.decodeLeniently<std::string>("published_id");
    preset->parameterMidiMaps = readParameterMIDIMaps(container);
    return preset;
}

void ChainPreset::encode(Encoder& encoder) const {
    KeyedEncodingContainer container = encoder.container();
    container.encode("chain", *chain_);
    container.encode("locked_effects", lockedEffects);
    container.encode("is_feedback", isFeedback.get());
    container.encode("is_layer", isLayer);
    if (chainTrackType) container.encode("chain_track_type", *chainTrackType);
    container.encodeIfPresent("image", image);
    container.encodeIfPresent("published_id", publishedId.get());
    container.encodeIfPresent("parameter_midi_maps", parameterMidiMaps);
}

}  // namespace quillora
