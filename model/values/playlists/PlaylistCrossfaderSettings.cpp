#include "model/values/playlists/PlaylistCrossfaderSettings.h"

#include <algorithm>

#include "model/values/BoolValue.h"
#include "model/values/SelectValue.h"
#include "platform/coding/Codable.h"
#include "platform/coding/DecodingError.h"
#include "platform/dispatch/MainQueue.h"
#include "platform/log/Log.h"

namespace quillora {

namespace {

// The crossfade curves share names and order with the first slot easings.
SlotEasing easingOf(Track::CrossfadeCurve curve) { return static_cast<SlotEasing>(static_cast<uint8_t>(curve)); }

// The option the select shows: the one at its index (the label field lags behind a change of
// index made directly).
std::string shownOption(const SelectValue& select) {
    int64_t index = select.selected();
    const auto& options = select.options();
    if (index >= 0 && index < static_cast<int64_t>(options.size())) return options[static_cast<size_t>(index)];
    return select.selectedOption();
}

int64_t offeredIndex(ISFMixer::BlendMode mode) {
    const auto& modes = ISFMixer::selectableBlendModes();
    auto found = std::find(modes.begin(), modes.end(), ISFMixer::selectableForm(mode));
    return found == modes.end() ? -1 : static_cast<int64_t>(found - modes.begin());
}

}  // namespace

std::shared_ptr<PlaylistCrossfaderSettings> PlaylistCrossfaderSettings::create() {
    auto settings = std::make_shared<PlaylistCrossfaderSettings>(Token{});
    settings->syncRenderCopies();
    settings->observeBlendSelect();
    return settings;
}

PlaylistCrossfaderSettings::PlaylistCrossfaderSettings(Token)
    : enabled_(BoolValue::create(false)), blendSelect_(makeSelect(ISFMixer::BlendMode::mixBO)) {}

void PlaylistCrossfaderSettings::observeBlendSelect() {
    blendSelectSink_ = Subscription(blendSelect_->objectWillChange.connect([weak = weak_from_this()] {
        auto self = weak.lock();
        if (!self || self->isSyncingBlendSelect_) return;
        // The announcement comes before the change: read the select on the next turn.
        MainQueue::async([weak] {
            if (auto settings = weak.lock()) settings->adoptBlendModeFromSelect();
        });
    }));
}

void PlaylistCrossfaderSettings::adoptBlendModeFromSelect() {
    for (ISFMixer::BlendMode mode : ISFMixer::selectableBlendModes()) {
        if (ISFMixer::displayName(mode) != shownOption(*blendSelect_)) continue;
        isSyncingBlendSelect_ = true;
        setBlendMode(mode);
        isSyncingBlendSelect_ = false;
        return;
    }
}

std::vector<std::string> PlaylistCrossfaderSettings::blendOptionNames() {
    return ISFMixer::displayNames(ISFMixer::selectableBlendModes());
}

std::shared_ptr<SelectValue> PlaylistCrossfaderSettings::makeSelect(ISFMixer::BlendMode mode) {
    return SelectValue::create(blendOptionNames(), std::max<int64_t>(offeredIndex(mode), 0));
}

void PlaylistCrossfaderSettings::setEnabled(bool on) { enabled_->setIsOn(on); }

void PlaylistCrossfaderSettings::updateRenderValues(Track* track, Project* project, Chain* chain) {
    enabled_->updateForFrame(track, project, chain);
    blendSelect_->updateForFrame(track, project, chain);
    fade_->updateFrameValues(enabled_->cachedRenderValue(), blendSelect_->renderedValue());
}

void PlaylistCrossfaderSettings::setDuration(float seconds) {
    duration_ = seconds;
    fade_->setDuration(seconds);
}

void PlaylistCrossfaderSettings::setBlendMode(ISFMixer::BlendMode mode) {
    blendMode_ = mode;
    fade_->setBlendMode(mode);
    if (isSyncingBlendSelect_) return;
    int64_t index = offeredIndex(mode);
    if (index < 0) return;
    std::string name(ISFMixer::displayName(ISFMixer::selectableBlendModes()[static_cast<size_t>(index)]));
    if (shownOption(*blendSelect_) != name) blendSelect_->setSelectedOption(std::move(name));
}

void PlaylistCrossfaderSettings::setCurve(Track::CrossfadeCurve curve) {
    curve_ = curve;
    fade_->setCurve(easingOf(curve));
}

void PlaylistCrossfaderSettings::regenerateValueIDs() {
    enabled_->replaceId(UUID::random());
    blendSelect_->replaceId(UUID::random());
}

void PlaylistCrossfaderSettings::syncRenderCopies() {
    fade_->setDuration(duration_);
    fade_->setBlendMode(blendMode_);
    fade_->setCurve(easingOf(curve_));
}

std::shared_ptr<PlaylistCrossfaderSettings> PlaylistCrossfaderSettings::decode(const Decoder& decoder) {
    KeyedDecodingContainer container = decoder.container();
    auto settings = std::make_shared<PlaylistCrossfaderSettings>(Token{});
    if (auto enabled = container.decodeIfPresent<std::shared_ptr<BoolValue>>("enabled"); enabled && *enabled)
        settings->enabled_ = *enabled;
    if (auto duration = container.decodeIfPresent<float>("duration")) settings->duration_ = *duration;
    if (auto mode = container.decodeIfPresent<ISFMixer::BlendMode>("blendMode")) settings->blendMode_ = *mode;
    std::shared_ptr<SelectValue> select;
    try {
        if (auto stored = container.decodeIfPresent<std::shared_ptr<SelectValue>>("blendSelect")) select = *stored;
    } catch (const DecodingError& error) {
        logLine(std::string("Crossfade blend select made anew: ") + error.what());
    }
    if (select) {
        select->updateOptions(blendOptionNames());
    } else {
        select = makeSelect(settings->blendMode_);
    }
    settings->blendSelect_ = select;
    if (auto curveText = container.decodeIfPresent<std::string>("curve")) {
        auto curve = Track::crossfadeCurveFromRawValue(*curveText);
        if (!curve)
            throw DecodingError::dataCorruptedForKey("curve", container, "Unknown curve " + *curveText);
        settings->curve_ = *curve;
    }
    settings->syncRenderCopies();
    settings->observeBlendSelect();
    return settings;
}

void PlaylistCrossfaderSettings::encode(Encoder& encoder) const {
    KeyedEncodingContainer container = encoder.container();
    container.encode("enabled", enabled_);
    container.encode("duration", duration_);
    container.encode("blendMode", blendMode_);
    container.encode("blendSelect", blendSelect_);
    container.encode("curve", std::string(Track::rawValue(curve_)));
}

}  // namespace quillora
