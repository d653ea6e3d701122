#pragma once

#include <atomic>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "model/project/RenderSize.h"
#include "platform/coding/CodingFwd.h"
#include "platform/observe/ObservableObject.h"

namespace quillora {

class SyphonSettings;

// How the program renders and records: one object for the whole process, kept in the global state
// file. Its setters run on the main thread; the render thread reads the process-wide render-side
// copies below and cachedRecordHDR, never the settings' own members.
class RenderSettings : public ObservableObject, public std::enable_shared_from_this<RenderSettings> {
public:
    enum class FPS { twentyfour = 24, twentyfive = 25, thirty = 30, fifty = 50, sixty = 60, hundredTwenty = 120 };
    enum class RecordQuality { low, mid, high, instagram, dome };
    enum class RecordFormat { mp4, mov };
    enum class RecordCodec { h264, hevc, proRes422, proRes422HQ };

    static constexpr FPS allFPS[] = {FPS::twentyfour, FPS::twentyfive, FPS::thirty,
                                     FPS::fifty,      FPS::sixty,      FPS::hundredTwenty};
    static std::optional<FPS> fpsFromRawValue(int rawValue);
    static int framesPerSecond(FPS fps) { return static_cast<int>(fps); }
    static const char* rawValue(RecordFormat format);
    static const char* rawValue(RecordCodec codec);

    // 1280 × 720 landscape at step size1280.
    static RenderSize defaultRenderSize();

    // Every default; the owned output settings new and off; the process-wide copies follow it.
    // Always held by a shared pointer (the render-side write of cachedRecordHDR holds it weakly).
    static std::shared_ptr<RenderSettings> make();
    ~RenderSettings() override;
    RenderSettings(const RenderSettings&) = delete;
    RenderSettings& operator=(const RenderSettings&) = delete;

    const RenderSize& renderSize() const { return renderSize_; }
    void setRenderSize(const RenderSize& renderSize);
    FPS fps() const { return fps_; }
    void setFps(FPS fps);
    const RenderSize& upscaleToSize() const { return upscaleToSize_; }
    bool lofiUpscale() const { return lofiUpscale_; }
    void setLofiUpscale(bool lofiUpscale);
    RecordQuality recordQuality() const { return recordQuality_; }
    void setRecordQuality(RecordQuality quality);
    FPS recordFPS() const { return recordFPS_; }
    void setRecordFPS(FPS fps);
    RecordFormat recordFormat() const { return recordFormat_; }
    void setRecordFormat(RecordFormat format);
    RecordCodec recordCodec() const { return recordCodec_; }
    void setRecordCodec(RecordCodec codec);
    bool recordHDR() const { return recordHDR_; }
    void setRecordHDR(bool recordHDR);
    // The recording path's copy, written by the render-side write rule.
    bool cachedRecordHDR() const { return cachedRecordHDR_.load(std::memory_order_relaxed); }
    bool enableChainCrossfade() const { return enableChainCrossfade_; }
    void setEnableChainCrossfade(bool enabled);
    bool keepLiveSourcesAlive() const { return keepLiveSourcesAlive_; }
    void setKeepLiveSourcesAlive(bool enabled);
    bool tripleBuffer3D() const { return tripleBuffer3D_; }
    void setTripleBuffer3D(bool enabled);
    bool autoFrameRate() const { return autoFrameRate_; }
    void setAutoFrameRate(bool enabled);

    // Recordings go into a .mov file for the ProRes codecs, else as the format says.
    bool usesMovContainer() const;

    const std::shared_ptr<SyphonSettings>& syphonSettings() const { return syphonSettings_; }
    // The stored forms of the other outputs' settings (network video, headset preview, immersive
    // output, laser), kept as read until their owners take them over; each is a keyed object.
    const nlohmann::json& ndiSettings() const { return ndiSettings_; }
    const nlohmann::json& vrPreviewSettings() const { return vrPreviewSettings_; }
    const nlohmann::json& immersiveSettings() const { return immersiveSettings_; }
    const nlohmann::json& laserSettings() const { return laserSettings_; }

    // Recomputes currentRenderSize (and upscaleToSize in low-resolution mode) and posts
    // "renderSizeChanged".
    void applyRenderSize();

    // Process-wide render-side copies; each read sees one whole value.
    static RenderSize currentRenderSize();
    // The active frame rate. Setting a different value posts "renderFPSChanged".
    static FPS currentFPS();
    static void setCurrentFPS(FPS fps);
    static bool chainCrossfadeEnabled();
    static bool liveSourcesKeptAlive();
    static bool tripleBuffer3DEnabled();
    static bool autoFrameRateEnabled();
    static void setAutoFrameRateEnabled(bool enabled);

    // "render_size" and "fps" required; any failure after the container opened becomes
    // typeMismatch "Wrong type for RenderSettings" and nothing of the partial object survives.
    static std::shared_ptr<RenderSettings> decode(const Decoder& decoder);
    void encode(Encoder& encoder) const;

private:
    RenderSettings();
    void copySwitchesToProcess() const;
    static void setCurrentRenderSize(const RenderSize& size);

    RenderSize renderSize_;
    FPS fps_ = FPS::thirty;
    RenderSize upscaleToSize_;
    bool lofiUpscale_ = false;
    RecordQuality recordQuality_ = RecordQuality::high;
    FPS recordFPS_ = FPS::sixty;
    RecordFormat recordFormat_ = RecordFormat::mp4;
    RecordCodec recordCodec_ = RecordCodec::h264;
    bool recordHDR_ = false;
    std::atomic<bool> cachedRecordHDR_{false};
    bool enableChainCrossfade_ = true;
    bool keepLiveSourcesAlive_ = false;
    bool tripleBuffer3D_ = false;
    bool autoFrameRate_ = true;
    std::shared_ptr<SyphonSettings> syphonSettings_;
    nlohmann::json ndiSettings_ = nlohmann::json::object();
    nlohmann::json vrPreviewSettings_ = nlohmann::json::object();
    nlohmann::json immersiveSettings_ = nlohmann::json::object();
    nlohmann::json laserSettings_ = nlohmann::json::object();

    static std::atomic<FPS> currentFPS_;
    static std::atomic<bool> autoFrameRateEnabled_;
};

template <>
struct Coding<RenderSettings> {
    static std::string typeName() { return "RenderSettings"; }
    static std::shared_ptr<RenderSettings> decode(const Decoder& decoder) { return RenderSettings::decode(decoder); }
    static void encode(Encoder& encoder, const RenderSettings& settings) { settings.encode(encoder); }
};

}  // namespace quillora
