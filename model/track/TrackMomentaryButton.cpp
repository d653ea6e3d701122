#include "model/track/TrackMomentaryButton.h"

#include <algorithm>
#include <cmath>

#include "model/global/RenderMutex.h"
#include "model/track/Track.h"
#include "model/values/FloatValue.h"
#include "model/values/FloatValueSimple.h"
#include "platform/coding/Codable.h"
#include "platform/dispatch/MainQueue.h"

namespace quillora {
namespace {

float rangeMaximum(bool fast) { return fast ? 500.0f : 10000.0f; }

float timeAt(FloatValueSimple& value, double now) {
    float minimum = value.threadRangeMin();
    return minimum + (value.threadRangeMax() - minimum) * value.renderValue(now);
}

// Puts the fader's manual smoothing back when the press or release is done.
class SmoothingBypass {
public:
    SmoothingBypass(FloatValue& fader, bool bypass) : fader_(fader), saved_(fader.manualSmoothing()) {
        if (bypass) fader_.setManualSmoothing(0);
    }
    ~SmoothingBypass() { fader_.setManualSmoothing(saved_); }
    SmoothingBypass(const SmoothingBypass&) = delete;
    SmoothingBypass& operator=(const SmoothingBypass&) = delete;

private:
    FloatValue& fader_;
    float saved_;
};

}  // namespace

std::string_view TrackMomentaryButton::rawValue(ChainTriggerMode mode) {
    switch (mode) {
        case ChainTriggerMode::hold: return "hold";
        case ChainTriggerMode::oneShot: return "oneShot";
        case ChainTriggerMode::toggle: return "toggle";
    }
    return "hold";
}

std::optional<TrackMomentaryButton::ChainTriggerMode> TrackMomentaryButton::chainTriggerModeFromRawValue(
    std::string_view raw) {
    for (auto mode : {ChainTriggerMode::hold, ChainTriggerMode::oneShot, ChainTriggerMode::toggle})
        if (rawValue(mode) == raw) return mode;
    return std::nullopt;
}

std::shared_ptr<FloatValueSimple> TrackMomentaryButton::makeTime(float maximum) {
    return FloatValueSimple::create(FloatValueType::time, FloatValueSimple::Range{0.0f, maximum}, 0, 100, 100);
}

std::shared_ptr<TrackMomentaryButton> TrackMomentaryButton::create() {
    auto button = std::make_shared<TrackMomentaryButton>(Token{});
    button->setUseFastRange(true);
    return button;
}

TrackMomentaryButton::TrackMomentaryButton(Token)
    : attack_(makeTime(rangeMaximum(true))), release_(makeTime(rangeMaximum(true))) {}

TrackMomentaryButton::~TrackMomentaryButton() = default;

void TrackMomentaryButton::setUseFastRange(bool fast) {
    objectWillChange.emit();
    useFastRange_ = fast;
    applyRange();
}

void TrackMomentaryButton::setChainTriggerMode(ChainTriggerMode mode) {
    objectWillChange.emit();
    chainTriggerMode_ = mode;
    renderChainTriggerMode_.store(mode, std::memory_order_relaxed);
}

void TrackMomentaryButton::applyRange() {
    float maximum = rangeMaximum(useFastRange_);
    float clampedAttack = std::min(maximum, attack_->inputValue());
    float clampedRelease = std::min(maximum, release_->inputValue());
    objectWillChange.emit();
    // The setters post the render-side range and input to the render queue themselves.
    for (const auto& value : {attack_, release_}) value->setCustomRange(FloatValueSimple::Range{0.0f, maximum});
    if (attack_->inputValue() != clampedAttack) attack_->setInputValue(clampedAttack);
    if (release_->inputValue() != clampedRelease) release_->setInputValue(clampedRelease);
}

float TrackMomentaryButton::attackMilliseconds(double now) { return timeAt(*attack_, now); }
float TrackMomentaryButton::releaseMilliseconds(double now) { return timeAt(*release_, now); }

bool TrackMomentaryButton::hasZeroEnvelope(double now) {
    float attackTime = attackMilliseconds(now);
    float releaseTime = releaseMilliseconds(now);
    return attackTime <= 0 && releaseTime <= 0;
}

void TrackMomentaryButton::writeCachedIsPressed(bool pressed) {
    renderMutexWrite([weak = weak_from_this(), pressed] {
        if (auto self = weak.lock()) self->cachedIsPressed_.store(pressed, std::memory_order_relaxed);
    });
}

void TrackMomentaryButton::setPressed(bool pressed, Track& track) {
    FloatValue& fader = *track.fader();
    // Any thread can press: read the plain ranged inputs rather than step the render-side smoothing.
    SmoothingBypass bypass(fader, attack_->threadRangedInput() <= 0 && release_->threadRangedInput() <= 0);
    writeCachedIsPressed(pressed);
    if (MainQueue::isMainThread()) {
        isPressed = pressed;
    } else {
        MainQueue::async([weak = weak_from_this(), pressed] {
            if (auto self = weak.lock()) self->isPressed = pressed;
        });
    }
}

float TrackMomentaryButton::advanceFader(double now) {
    float attackTime = attackMilliseconds(now);
    float releaseTime = releaseMilliseconds(now);
    float target = cachedIsPressed() ? 1.0f : 0.0f;
    if (attackTime <= 0 && releaseTime <= 0) {
        smoothedFaderValue = target;
        lastSmoothingTime = now;
    } else {
        double dt = lastSmoothingTime > 0 ? now - lastSmoothingTime : 0;
        lastSmoothingTime = now;
        if (dt > 0 && dt < 1) {
            float tau = smoothedFaderValue < target ? attackTime : releaseTime;
            if (tau <= 0) {
                smoothedFaderValue = target;
            } else {
                auto k = static_cast<float>(std::exp(-dt * 1000.0 / static_cast<double>(tau)));
                smoothedFaderValue = target * (1 - k) + smoothedFaderValue * k;
            }
        }
    }
    float level = smoothedFaderValue;
    MainQueue::async([weak = weak_from_this(), level] {
        auto self = weak.lock();
        if (!self) return;
        self->fillLevel = level;
        bool active = level > 0.05f;
        if (self->isActive.get() != active) self->isActive = active;
    });
    return level;
}

void TrackMomentaryButton::publishActive(bool active) {
    MainQueue::async([weak = weak_from_this(), active] {
        if (auto self = weak.lock()) self->isActive = active;
    });
}

std::shared_ptr<TrackMomentaryButton> TrackMomentaryButton::decode(const Decoder& decoder) {
    KeyedDecodingContainer container = decoder.container();
    auto button = std::make_shared<TrackMomentaryButton>(Token{});
    bool fast = container.decodeIfPresent<bool>("useFastRange").value_or(true);
    float maximum = rangeMaximum(fast);
    auto attack = container.decodeIfPresent<std::shared_ptr<FloatValueSimple>>("attack");
    auto release = container.decodeIfPresent<std::shared_ptr<FloatValueSimple>>("release");
    button->attack_ = attack && *attack ? *attack : makeTime(maximum);
    button->release_ = release && *release ? *release : makeTime(maximum);
    for (const auto& value : {button->attack_, button->release_})
        value->setCustomRange(FloatValueSimple::Range{0.0f, maximum});
    (void)container.decodeIfPresent<bool>("smoothingActive");
    button->isActive = container.decodeIfPresent<bool>("isActive").value_or(false);
    bool pressed = container.decodeIfPresent<bool>("isPressed").value_or(false);
    button->isPressed = pressed;
    button->cachedIsPressed_.store(pressed, std::memory_order_relaxed);
    button->setUseFastRange(fast);
    ChainTriggerMode mode = ChainTriggerMode::hold;
    if (auto raw = container.decodeIfPresent<std::string>("chainTriggerMode")) {
        auto parsed = chainTriggerModeFromRawValue(*raw);
        if (!parsed)
            throw DecodingError::dataCorrupted(decoder, "Cannot initialize ChainTriggerMode from invalid String value " +
                                                            *raw);
        mode = *parsed;
    }
    button->setChainTriggerMode(mode);
    return button;
}

void TrackMomentaryButton::encode(Encoder& encoder) const {
    KeyedEncodingContainer container = encoder.container();
    container.encode("attack", attack_);
    container.encode("release", release_);
    container.encode("useFastRange", useFastRange_);
    container.encode("chainTriggerMode", std::string(rawValue(chainTriggerMode_)));
    container.encode("isPressed", isPressed.get());
    container.encode("isActive", isActive.get());
}

}  // namespace quillora
