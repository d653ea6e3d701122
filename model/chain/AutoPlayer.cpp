#include "model/chain/AutoPlayer.h"

#include <cmath>
#include <limits>

#include "model/chain/AutoPlayDelegate.h"
#include "model/global/RenderMutex.h"
#include "model/track/Track.h"
#include "model/values/FloatValue.h"
#include "platform/coding/Codable.h"
#include "platform/dispatch/MainQueue.h"

namespace quillora {

std::string_view AutoPlayer::rawValue(Playback playback) {
    switch (playback) {
        case Playback::none: return "none";
        case Playback::fader: return "fader";
        case Playback::thirtyTwoBars: return "thirtyTwoBars";
        case Playback::sixteenBars: return "sixteenBars";
        case Playback::eightBars: return "eightBars";
        case Playback::fourBars: return "fourBars";
        case Playback::twoBars: return "twoBars";
        case Playback::oneBar: return "oneBar";
        case Playback::oneTwo: return "oneTwo";
        case Playback::oneFourth: return "oneFourth";
        case Playback::oneEight: return "oneEight";
        case Playback::oneSixteen: return "oneSixteen";
    }
    return "none";
}

std::optional<AutoPlayer::Playback> AutoPlayer::playbackFromRawValue(std::string_view raw) {
    for (Playback playback : allPlaybacks)
        if (rawValue(playback) == raw) return playback;
    return std::nullopt;
}

std::string_view AutoPlayer::displayName(Playback playback) {
    switch (playback) {
        case Playback::none: return "No autoplay";
        case Playback::fader: return "Fader";
        case Playback::thirtyTwoBars: return "32 Bars";
        case Playback::sixteenBars: return "16 Bars";
        case Playback::eightBars: return "8 Bars";
        case Playback::fourBars: return "4 Bars";
        case Playback::twoBars: return "2 Bars";
        case Playback::oneBar: return "1 Bar";
        case Playback::oneTwo: return "1/2";
        case Playback::oneFourth: return "1/4";
        case Playback::oneEight: return "1/8";
        case Playback::oneSixteen: return "1/16";
    }
    return "No autoplay";
}

std::optional<TimeMultiplier> AutoPlayer::timeMultiplier(Playback playback) {
    switch (playback) {
        case Playback::none:
        case Playback::fader: return std::nullopt;
        case Playback::thirtyTwoBars: return TimeMultiplier::x2;
        case Playback::sixteenBars: return TimeMultiplier::x4;
        case Playback::eightBars: return TimeMultiplier::x8;
        case Playback::fourBars: return TimeMultiplier::x16;
        case Playback::twoBars: return TimeMultiplier::x32;
        case Playback::oneBar: return TimeMultiplier::x64;
        case Playback::oneTwo: return TimeMultiplier::x128;
        case Playback::oneFourth: return TimeMultiplier::x256;
        case Playback::oneEight: return TimeMultiplier::x512;
        case Playback::oneSixteen: return TimeMultiplier::x1024;
    }
    return std::nullopt;
}

std::shared_ptr<AutoPlayer> AutoPlayer::create(Playback playback, std::weak_ptr<AutoPlayDelegate> delegate) {
    auto player = std::make_shared<AutoPlayer>(Token{});
    player->delegate_ = std::move(delegate);
    player->assignInitially(playback, timeMultiplier(playback));
    return player;
}

void AutoPlayer::assignInitially(Playback playback, std::optional<TimeMultiplier> multiplier) {
    // Nothing has been posted for a new player, so no other thread can reach it: the render-side
    // copies are written here, once, and a save in the same turn already sees the mode.
    playback_ = playback;
    threadedPlayback_ = playback;
    storeMultiplier(multiplier);
    isTimeActive_ = timeMultiplier(playback).has_value();
}

AutoPlayer::AutoPlayer(Token) {}

void AutoPlayer::setPlayback(Playback playback) {
    objectWillChange.emit();
    playback_ = playback;
    playbackDidChange();
}

void AutoPlayer::playbackDidChange() {
    std::optional<TimeMultiplier> multiplier = timeMultiplier(playback_);
    renderMutexWrite([weak = weak_from_this(), playback = playback_, multiplier] {
        auto self = weak.lock();
        if (!self) return;
        self->threadedPlayback_ = playback;
        self->storeMultiplier(multiplier);
        self->isTimeActive_ = multiplier.has_value();
    });
}

std::optional<TimeMultiplier> AutoPlayer::multiplier() const {
    uint16_t raw = multiplier_.load(std::memory_order_relaxed);
    if (raw == 0) return std::nullopt;
    return static_cast<TimeMultiplier>(raw);
}

void AutoPlayer::storeMultiplier(std::optional<TimeMultiplier> multiplier) {
    multiplier_.store(multiplier ? static_cast<uint16_t>(*multiplier) : 0, std::memory_order_relaxed);
}

void AutoPlayer::updateStep(float continousTime) {
    std::optional<TimeMultiplier> multiplier = this->multiplier();
    if (!multiplier) return;
    if (transportWatch_.noteRestart()) {
        pickGeneration_.fetch_add(1, std::memory_order_relaxed);
        if (auto delegate = delegate_.lock()) delegate->autoPlayReset();
        currentStep_ = 0;
        return;
    }
    float x = std::floor(continousTime * factor(*multiplier));
    // The time base never produces these; a step cannot be told from them.
    if (!std::isfinite(x) || std::fabs(x) >= 9.2e18f) return;
    auto step = static_cast<int64_t>(std::fmod(x, 8.0f));
    if (step == currentStep_) return;
    currentStep_ = step;
    if (step == 0) schedulePick();
}

void AutoPlayer::updateFader(const Track& track) {
    if (threadedPlayback_ != Playback::fader) return;
    float fader = track.fader()->renderedValue();
    if (fader == 0.0f && !hasToggledAutoplay_) {
        schedulePick();
        hasToggledAutoplay_ = true;
    } else if (fader > 0.0f && hasToggledAutoplay_) {
        hasToggledAutoplay_ = false;
    }
}

void AutoPlayer::schedulePick() {
    int64_t generation = pickGeneration_.load(std::memory_order_relaxed);
    MainQueue::async([self = shared_from_this(), generation] {
        auto delegate = self->delegate_.lock();
        if (delegate && self->pickGeneration_.load(std::memory_order_relaxed) == generation) delegate->autoPlayNext();
    });
}

std::shared_ptr<AutoPlayer> AutoPlayer::decode(const Decoder& decoder) {
    KeyedDecodingContainer container = decoder.container();
    auto player = std::make_shared<AutoPlayer>(Token{});
    Playback playback = Playback::none;
    try {
        if (auto raw = container.decodeIfPresent<std::string>("playback"))
            playback = playbackFromRawValue(*raw).value_or(Playback::none);
    } catch (const DecodingError&) {
    }
    std::optional<TimeMultiplier> multiplier;
    try {
        multiplier = container.decodeIfPresent<TimeMultiplier>("multiplier");
    } catch (const DecodingError&) {
    }
    player->assignInitially(playback, multiplier);
    return player;
}

void AutoPlayer::encode(Encoder& encoder) const {
    KeyedEncodingContainer container = encoder.container();
    container.encode("playback", rawValue(playback_));
    container.encode("multiplier", multiplier());
}

}  // namespace quillora
