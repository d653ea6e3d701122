#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "model/chain/SlotEasing.h"
#include "model/track/ISFMixer.h"

namespace quillora {

class ImageBuffer;

// The fade between two items of a media playlist. When the shown item's index changes, the
// image of the outgoing item is frozen (or the live outgoing image the owner hands is used) and
// blended into the current item's image over the set duration, shaped by the curve. Between
// fades the owner's image passes untouched and nothing is allocated.
//
// The settings are written on the main thread into one-word atomic copies, so the render thread
// sees each either before or after a write; everything else belongs to the render thread. Image
// is a shared handle (a GPU image in the renderers).
template <class Image>
class PlaylistCrossfade {
public:
    // Draws current over the fade source through the mixer with the eased amount (0..1); a null
    // image when it cannot draw. Render thread.
    using Blend = std::function<Image(ISFMixer& mixer, float amount, const Image& current, const Image& source)>;

    // Main thread. The blend mode set here is the one used while the select does not name one.
    void setDuration(float seconds) { renderDuration_.store(seconds, std::memory_order_relaxed); }
    void setCurve(SlotEasing curve) { renderCurve_.store(curve, std::memory_order_relaxed); }
    void setBlendMode(ISFMixer::BlendMode mode) { renderManualBlendMode_.store(mode, std::memory_order_relaxed); }

    // Render thread, every frame before renderFrame: the switch's rendered state and the
    // select's rendered index into the offered modes (outside the list: the set blend mode).
    void updateFrameValues(bool enabled, int64_t selectedIndex) {
        renderEnabled_ = enabled;
        const auto& modes = ISFMixer::selectableBlendModes();
        renderBlendMode_ = selectedIndex >= 0 && selectedIndex < static_cast<int64_t>(modes.size())
                               ? modes[static_cast<size_t>(selectedIndex)]
                               : renderManualBlendMode_.load(std::memory_order_relaxed);
    }

    // Render thread, once per rendered frame of the owner: the image to show. `outgoing` stands
    // for the outgoing item on this frame when the owner has one (a second video player).
    Image renderFrame(int64_t index, const Image& current, const Image& outgoing, const Blend& blend) {
        if (!renderEnabled_) {
            reset();
            return current;
        }
        if (lastKnownIndex_ && *lastKnownIndex_ != index) {
            previousBuffer_ = outgoing ? outgoing : current;
            progress_ = 0;
            active_ = true;
        }
        lastKnownIndex_ = index;
        if (!current) {
            if (!active_) return Image();
            return outgoing ? outgoing : previousBuffer_;
        }
        if (!active_) return current;
        const Image& source = outgoing ? outgoing : previousBuffer_;
        if (!source) return current;

        // One step per rendered frame: the duration is in seconds at 60 frames per second.
        progress_ += (1.0f / 60.0f) / std::max(0.01f, renderDuration_.load(std::memory_order_relaxed));
        if (progress_ >= 1.0f) {
            active_ = false;
            previousBuffer_ = Image();
            mixer_.reset();
            return current;
        }
        // The mixer is this fade's own: a new mode gets a new mixer rather than a write to a
        // published member from the render thread.
        ISFMixer::BlendMode mode = renderBlendMode_;
        if (!mixer_ || mixerMode_ != mode) {
            mixer_ = ISFMixer::create(mode, false);
            mixerMode_ = mode;
        }
        float amount = apply(renderCurve_.load(std::memory_order_relaxed), progress_);
        return blend ? blend(*mixer_, amount, current, source) : Image();
    }

    // Render thread: back to idle, nothing frozen, no index seen.
    void reset() {
        active_ = false;
        progress_ = 0;
        previousBuffer_ = Image();
        mixer_.reset();
        lastKnownIndex_.reset();
    }

    bool isActive() const { return active_; }
    float progress() const { return progress_; }
    const std::shared_ptr<ISFMixer>& mixer() const { return mixer_; }

private:
    std::atomic<float> renderDuration_{0.5f};
    std::atomic<SlotEasing> renderCurve_{SlotEasing::linear};
    std::atomic<ISFMixer::BlendMode> renderManualBlendMode_{ISFMixer::BlendMode::mixBO};

    // Render thread only.
    bool renderEnabled_ = false;
    ISFMixer::BlendMode renderBlendMode_ = ISFMixer::BlendMode::mixBO;

    bool active_ = false;
    float progress_ = 0;
    Image previousBuffer_;
    std::optional<int64_t> lastKnownIndex_;
    std::shared_ptr<ISFMixer> mixer_;
    ISFMixer::BlendMode mixerMode_ = ISFMixer::BlendMode::mixBO;
};

using PlaylistCrossfader = PlaylistCrossfade<std::shared_ptr<ImageBuffer>>;

}  // namespace quillora
