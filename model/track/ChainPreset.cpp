#include "model/track/ChainPreset.h"

#include "model/chain/Chain.h"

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

}  // namespace quillora
