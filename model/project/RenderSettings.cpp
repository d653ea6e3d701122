#include "model/project/RenderSettings.h"

#include "platform/notify/NotificationCenter.h"

namespace quillora {

std::atomic<RenderSettings::FPS> RenderSettings::currentFPS_{RenderSettings::FPS::thirty};
std::atomic<bool> RenderSettings::autoFrameRateEnabled_{true};

std::optional<RenderSettings::FPS> RenderSettings::fpsFromRawValue(int rawValue) {
    for (FPS fps : allFPS)
        if (static_cast<int>(fps) == rawValue) return fps;
    return std::nullopt;
}

RenderSettings::FPS RenderSettings::currentFPS() { return currentFPS_.load(std::memory_order_relaxed); }

void RenderSettings::setCurrentFPS(FPS fps) {
    if (currentFPS_.exchange(fps) != fps) NotificationCenter::defaultCenter().post("renderFPSChanged");
}

bool RenderSettings::autoFrameRateEnabled() { return autoFrameRateEnabled_.load(std::memory_order_relaxed); }

void RenderSettings::setAutoFrameRateEnabled(bool enabled) { autoFrameRateEnabled_.store(enabled); }

}  // namespace quillora
