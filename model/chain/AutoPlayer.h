#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

#include "model/modulation/TimeMultiplier.h"
#include "model/sources/TransportRestartWatch.h"
#include "platform/coding/CodingFwd.h"
#include "platform/observe/ObservableObject.h"

namespace quillora {

class AutoPlayDelegate;
class Track;

// Moves its owner to the owner's next item by itself: once per cycle of a number of bars of
// the project's beat, or each time the owning track's fader is pulled all the way down.
//
// `playback` is the interface's property (main thread). The render thread drives the player
// once per frame from the owner's per-frame update and reads only the render-side copies,
// written through the render-side write rule. Picks are never made on the render thread:
// they are posted to the main queue and dropped when the transport restarted meanwhile.
class AutoPlayer : public ObservableObject, public std::enable_shared_from_this<AutoPlayer> {
    struct Token {};

public:
    enum class Playback : uint8_t {
        none,
        fader,
        thirtyTwoBars,
        sixteenBars,
        eightBars,
        fourBars,
        twoBars,
        oneBar,
        oneTwo,
        oneFourth,
        oneEight,
        oneSixteen,
    };
    static constexpr std::array<Playback, 12> allPlaybacks{
        Playback::none,    Playback::fader,  Playback::thirtyTwoBars, Playback::sixteenBars,
        Playback::eightBars, Playback::fourBars, Playback::twoBars,    Playback::oneBar,
        Playback::oneTwo,  Playback::oneFourth, Playback::oneEight,   Playback::oneSixteen};

    static std::string_view rawValue(Playback playback);
    static std::optional<Playback> playbackFromRawValue(std::string_view rawValue);
    static std::string_view displayName(Playback playback);
    // The time multiplier a mode selects; none for `none` and `fader`.
    static std::optional<TimeMultiplier> timeMultiplier(Playback playback);

    // A player in the given mode, on the main thread and on the render side at once.
    static std::shared_ptr<AutoPlayer> create(Playback playback = Playback::none,
                                              std::weak_ptr<AutoPlayDelegate> delegate = {});
    explicit AutoPlayer(Token);
    AutoPlayer(const AutoPlayer&) = delete;
    AutoPlayer& operator=(const AutoPlayer&) = delete;

    // Main thread. Every assignment runs the change handling.
    Playback playback() const { return playback_; }
    void setPlayback(Playback playback);

    void setDelegate(std::weak_ptr<AutoPlayDelegate> delegate) { delegate_ = std::move(delegate); }
    std::shared_ptr<AutoPlayDelegate> delegate() const { return delegate_.lock(); }

    // Render thread, inside the frame.
    void updateFader(const Track& track);
    void updateStep(float continousTime);

    // Render side.
    bool isTimeActive() const { return isTimeActive_; }
    Playback threadedPlayback() const { return threadedPlayback_; }
    std::optional<TimeMultiplier> multiplier() const;
    bool hasToggledAutoplay() const { return hasToggledAutoplay_; }
    int64_t pickGeneration() const { return pickGeneration_.load(std::memory_order_relaxed); }
    int64_t currentStep() const { return currentStep_; }

    // "playback" (raw string) and "multiplier" (the multiplier or null). Reading fails only when
    // the value is not a keyed object; a bad mode reads as `none`, a bad multiplier as none.
    static std::shared_ptr<AutoPlayer> decode(const Decoder& decoder);
    void encode(Encoder& encoder) const;

private:
    void schedulePick();
    void playbackDidChange();
    void storeMultiplier(std::optional<TimeMultiplier> multiplier);
    void assignInitially(Playback playback, std::optional<TimeMultiplier> multiplier);

    Playback playback_ = Playback::none;
    bool isTimeActive_ = false;
    Playback threadedPlayback_ = Playback::none;
    // 0 for none; whole so that the stored form can be written while a frame runs.
    std::atomic<uint16_t> multiplier_{0};
    bool hasToggledAutoplay_ = false;
    std::weak_ptr<AutoPlayDelegate> delegate_;
    TransportRestartWatch transportWatch_;
    std::atomic<int64_t> pickGeneration_{0};
    int64_t currentStep_ = 0;
};

template <>
struct Coding<AutoPlayer> {
    static std::string typeName() { return "AutoPlayer"; }
    static std::shared_ptr<AutoPlayer> decode(const Decoder& decoder) { return AutoPlayer::decode(decoder); }
    static void encode(Encoder& encoder, const AutoPlayer& player) { player.encode(encoder); }
};

}  // namespace quillora
