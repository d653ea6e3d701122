#pragma once

#include <atomic>
#include <optional>

namespace quillora {

// How the program renders. The process-wide render-side copies below are read by the render
// thread without locking; the settings object writes them when the user changes a setting.
class RenderSettings {
public:
    enum class FPS { twentyfour = 24, twentyfive = 25, thirty = 30, fifty = 50, sixty = 60, hundredTwenty = 120 };

    static constexpr FPS allFPS[] = {FPS::twentyfour, FPS::twentyfive, FPS::thirty,
                                     FPS::fifty,      FPS::sixty,      FPS::hundredTwenty};
    static std::optional<FPS> fpsFromRawValue(int rawValue);
    static int framesPerSecond(FPS fps) { return static_cast<int>(fps); }

    // The active frame rate. Setting a different value posts "renderFPSChanged".
    static FPS currentFPS();
    static void setCurrentFPS(FPS fps);

    static bool autoFrameRateEnabled();
    static void setAutoFrameRateEnabled(bool enabled);

private:
    static std::atomic<FPS> currentFPS_;
    static std::atomic<bool> autoFrameRateEnabled_;
};

}  // namespace quillora
