#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/coding/CodingFwd.h"
#include "platform/observe/ObservableObject.h"
#include "platform/observe/Published.h"

namespace quillora {

class FloatValueSimple;
class Track;

// The press-and-hold control of a track: while the track is in momentary mode its fader rises
// toward 1 with the attack time while the button is held and falls toward 0 with the release
// time after it is let go. It also tells the track how its chain pads act on the button.
//
// The interface side (isPressed, isActive, fillLevel, the settings) lives on the main thread;
// the render thread reads cachedIsPressed and renderChainTriggerMode and owns the ramp state.
class TrackMomentaryButton : public ObservableObject, public std::enable_shared_from_this<TrackMomentaryButton> {
    struct Token {};

public:
    enum class ChainTriggerMode : uint8_t { hold, oneShot, toggle };
    static std::string_view rawValue(ChainTriggerMode mode);
    static std::optional<ChainTriggerMode> chainTriggerModeFromRawValue(std::string_view rawValue);

    // Attack and release of 0…500 ms at 0, fast range, hold mode.
    static std::shared_ptr<TrackMomentaryButton> create();
    explicit TrackMomentaryButton(Token);
    ~TrackMomentaryButton() override;

    // Times in milliseconds once mapped onto their range.
    const std::shared_ptr<FloatValueSimple>& attack() const { return attack_; }
    const std::shared_ptr<FloatValueSimple>& release() const { return release_; }

    // True: times range over 0…500 ms; false: 0…10 000 ms.
    bool useFastRange() const { return useFastRange_; }
    void setUseFastRange(bool fast);
    ChainTriggerMode chainTriggerMode() const { return chainTriggerMode_; }
    // Copies the mode straight to the render side: a pad frame reads whichever value it sees.
    void setChainTriggerMode(ChainTriggerMode mode);

    Published<bool> isPressed{false, this};
    Published<bool> isActive{false, this};
    Published<float> fillLevel{0, this};

    // Render side.
    ChainTriggerMode renderChainTriggerMode() const { return renderChainTriggerMode_.load(std::memory_order_relaxed); }
    bool cachedIsPressed() const { return cachedIsPressed_.load(std::memory_order_relaxed); }
    float smoothedFaderValue = 0;
    double lastSmoothingTime = 0;

    // The attack and release times in milliseconds at host media time `now` (render side).
    float attackMilliseconds(double now);
    float releaseMilliseconds(double now);
    // Both times are at or below 0: the fader jumps instead of ramping.
    bool hasZeroEnvelope(double now);

    // Press or release from the track list, a control surface or the track's chain pads, on any
    // thread. The render-side flag follows the render-side write rule, isPressed is set on the
    // main thread. With a zero envelope the track fader's manual smoothing is 0 during the call.
    void setPressed(bool pressed, Track& track);
    // Render thread, once per frame in momentary mode: one ramp step at `now` (seconds); the
    // level also goes to fillLevel and isActive on the main queue.
    float advanceFader(double now);
    // Posts isActive to the main queue.
    void publishActive(bool active);

    // Clamps both inputs to the range's maximum and gives both the range 0…max.
    void applyRange();

    // Keys "attack", "release", "useFastRange", "chainTriggerMode", "isPressed", "isActive";
    // "smoothingActive" is read and dropped.
    static std::shared_ptr<TrackMomentaryButton> decode(const Decoder& decoder);
    void encode(Encoder& encoder) const;

private:
    static std::shared_ptr<FloatValueSimple> makeTime(float maximum);
    void writeCachedIsPressed(bool pressed);

    std::shared_ptr<FloatValueSimple> attack_;
    std::shared_ptr<FloatValueSimple> release_;
    bool useFastRange_ = true;
    ChainTriggerMode chainTriggerMode_ = ChainTriggerMode::hold;
    std::atomic<ChainTriggerMode> renderChainTriggerMode_{ChainTriggerMode::hold};
    std::atomic<bool> cachedIsPressed_{false};
};

template <>
struct Coding<TrackMomentaryButton> {
    static std::string typeName() { return "TrackMomentaryButton"; }
    static std::shared_ptr<TrackMomentaryButton> decode(const Decoder& decoder) {
        return TrackMomentaryButton::decode(decoder);
    }
    static void encode(Encoder& encoder, const TrackMomentaryButton& button) { button.encode(encoder); }
};

}  // namespace quillora
