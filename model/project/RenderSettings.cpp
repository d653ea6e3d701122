#include "model/project/RenderSettings.h"

#include <array>
#include <string_view>

#include "model/global/AnalyticsManager.h"
#include "model/global/RenderMutex.h"
#include "model/project/SyphonSettings.h"
#include "platform/coding/Codable.h"
#include "platform/notify/NotificationCenter.h"

namespace quillora {

namespace {

std::atomic<std::shared_ptr<const RenderSize>>& currentRenderSizeBox() {
    static std::atomic<std::shared_ptr<const RenderSize>> box{
        std::make_shared<const RenderSize>(RenderSettings::defaultRenderSize())};
    return box;
}

std::atomic<bool> chainCrossfadeEnabled_{true};
std::atomic<bool> liveSourcesKeptAlive_{false};
std::atomic<bool> tripleBuffer3DEnabled_{false};

constexpr std::array<std::string_view, 2> formatNames = {"mp4", "mov"};
constexpr std::array<std::string_view, 4> codecNames = {"h264", "hevc", "proRes422", "proRes422HQ"};

template <class Enum, size_t N>
Enum decodeCaseName(const Decoder& decoder, const std::array<std::string_view, N>& names, const char* typeName) {
    std::string text = decoder.singleValueContainer().decode<std::string>();
    for (size_t i = 0; i < N; ++i)
        if (names[i] == text) return static_cast<Enum>(i);
    throw DecodingError::dataCorrupted(decoder, std::string("Cannot initialize ") + typeName +
                                                    " from invalid String value " + text);
}

// The other outputs' settings are kept as stored; each must be a keyed object.
nlohmann::json decodeOutputObject(const KeyedDecodingContainer& container, std::string_view key) {
    auto value = container.decodeIfPresent<nlohmann::json>(key);
    if (!value) return nlohmann::json::object();
    if (!value->is_object())
        throw DecodingError::typeMismatch("Dictionary<String, Any>", container.decoderForKey(key),
                                          "Expected to decode a keyed object.");
    return std::move(*value);
}

void track(const char* setting, std::string value) {
    AnalyticsManager::shared().track(AnalyticsEvent::settingChanged(setting, std::move(value)));
}

}  // namespace

std::atomic<RenderSettings::FPS> RenderSettings::currentFPS_{RenderSettings::FPS::thirty};
std::atomic<bool> RenderSettings::autoFrameRateEnabled_{true};

std::optional<RenderSettings::FPS> RenderSettings::fpsFromRawValue(int rawValue) {
    for (FPS fps : allFPS)
        if (static_cast<int>(fps) == rawValue) return fps;
    return std::nullopt;
}

const char* RenderSettings::rawValue(RecordFormat format) { return formatNames[static_cast<size_t>(format)].data(); }

const char* RenderSettings::rawValue(RecordCodec codec) { return codecNames[static_cast<size_t>(codec)].data(); }

RenderSize RenderSettings::defaultRenderSize() {
    return RenderSize(RenderSize::Size::size1280, RenderSize::AspectRatio::landscape);
}

RenderSettings::RenderSettings()
    : renderSize_(defaultRenderSize()),
      upscaleToSize_(defaultRenderSize()),
      syphonSettings_(std::make_shared<SyphonSettings>()) {}

RenderSettings::~RenderSettings() = default;

std::shared_ptr<RenderSettings> RenderSettings::make() {
    std::shared_ptr<RenderSettings> settings(new RenderSettings());
    settings->applyRenderSize();
    chainCrossfadeEnabled_.store(settings->enableChainCrossfade_);
    liveSourcesKeptAlive_.store(settings->keepLiveSourcesAlive_);
    autoFrameRateEnabled_.store(settings->autoFrameRate_);
    return settings;
}

void RenderSettings::setRenderSize(const RenderSize& renderSize) {
    objectWillChange.emit();
    renderSize_ = renderSize;
    applyRenderSize();
}

void RenderSettings::setFps(FPS fps) {
    objectWillChange.emit();
    fps_ = fps;
    setCurrentFPS(fps);
    track("fps", std::to_string(framesPerSecond(fps)));
}

void RenderSettings::setLofiUpscale(bool lofiUpscale) {
    objectWillChange.emit();
    lofiUpscale_ = lofiUpscale;
    applyRenderSize();
}

void RenderSettings::setRecordQuality(RecordQuality quality) {
    objectWillChange.emit();
    recordQuality_ = quality;
}

void RenderSettings::setRecordFPS(FPS fps) {
    objectWillChange.emit();
    recordFPS_ = fps;
}

void RenderSettings::setRecordFormat(RecordFormat format) {
    objectWillChange.emit();
    recordFormat_ = format;
    track("recordFormat", rawValue(format));
}

void RenderSettings::setRecordCodec(RecordCodec codec) {
    objectWillChange.emit();
    recordCodec_ = codec;
    track("recordCodec", rawValue(codec));
}

void RenderSettings::setRecordHDR(bool recordHDR) {
    objectWillChange.emit();
    recordHDR_ = recordHDR;
    renderMutexWrite([weak = weak_from_this(), recordHDR] {
        if (auto settings = weak.lock()) settings->cachedRecordHDR_.store(recordHDR, std::memory_order_relaxed);
    });
    track("recordHDR", recordHDR ? "true" : "false");
}

void RenderSettings::setEnableChainCrossfade(bool enabled) {
    objectWillChange.emit();
    enableChainCrossfade_ = enabled;
    chainCrossfadeEnabled_.store(enabled);
}

void RenderSettings::setKeepLiveSourcesAlive(bool enabled) {
    objectWillChange.emit();
    keepLiveSourcesAlive_ = enabled;
    liveSourcesKeptAlive_.store(enabled);
}

void RenderSettings::setTripleBuffer3D(bool enabled) {
    objectWillChange.emit();
    tripleBuffer3D_ = enabled;
    tripleBuffer3DEnabled_.store(enabled);
}

void RenderSettings::setAutoFrameRate(bool enabled) {
    objectWillChange.emit();
    autoFrameRate_ = enabled;
    autoFrameRateEnabled_.store(enabled);
    track("autoFrameRate", enabled ? "true" : "false");
}

bool RenderSettings::usesMovContainer() const {
    if (recordCodec_ == RecordCodec::proRes422 || recordCodec_ == RecordCodec::proRes422HQ) return true;
    return recordFormat_ == RecordFormat::mov;
}

void RenderSettings::applyRenderSize() {
    if (lofiUpscale_) {
        RenderSize low(RenderSize::Size::size960, renderSize_.aspectRatio());
        setCurrentRenderSize(low);
        NotificationCenter::defaultCenter().post("renderSizeChanged");
        upscaleToSize_ = renderSize_;
    } else {
        setCurrentRenderSize(renderSize_);
        NotificationCenter::defaultCenter().post("renderSizeChanged");
    }
}

void RenderSettings::copySwitchesToProcess() const {
    chainCrossfadeEnabled_.store(enableChainCrossfade_);
    liveSourcesKeptAlive_.store(keepLiveSourcesAlive_);
    tripleBuffer3DEnabled_.store(tripleBuffer3D_);
    autoFrameRateEnabled_.store(autoFrameRate_);
}

RenderSize RenderSettings::currentRenderSize() { return *currentRenderSizeBox().load(); }

void RenderSettings::setCurrentRenderSize(const RenderSize& size) {
    currentRenderSizeBox().store(std::make_shared<const RenderSize>(size));
}

RenderSettings::FPS RenderSettings::currentFPS() { return currentFPS_.load(std::memory_order_relaxed); }

void RenderSettings::setCurrentFPS(FPS fps) {
    if (currentFPS_.exchange(fps) != fps) NotificationCenter::defaultCenter().post("renderFPSChanged");
}

bool RenderSettings::chainCrossfadeEnabled() { return chainCrossfadeEnabled_.load(std::memory_order_relaxed); }

bool RenderSettings::liveSourcesKeptAlive() { return liveSourcesKeptAlive_.load(std::memory_order_relaxed); }

bool RenderSettings::tripleBuffer3DEnabled() { return tripleBuffer3DEnabled_.load(std::memory_order_relaxed); }

bool RenderSettings::autoFrameRateEnabled() { return autoFrameRateEnabled_.load(std::memory_order_relaxed); }

void RenderSettings::setAutoFrameRateEnabled(bool enabled) { autoFrameRateEnabled_.store(enabled); }

std::shared_ptr<RenderSettings> RenderSettings::decode(const Decoder& decoder) {
    auto container = decoder.container();
    try {
        // Everything is read before anything reaches the process-wide copies, so a refused form
        // leaves the running settings as they were.
        RenderSize renderSize = container.decode<RenderSize>("render_size");
        int rawFPS = container.decode<int>("fps");
        std::optional<FPS> fps = fpsFromRawValue(rawFPS);
        if (!fps)
            throw DecodingError::dataCorruptedForKey("fps", container,
                                                     "Unsupported frame rate " + std::to_string(rawFPS));
        bool lofi = container.decodeIfPresent<bool>("lofi_upscale").value_or(false);
        bool crossfade = container.decodeIfPresent<bool>("enable_chain_crossfade").value_or(true);
        bool keepLive = container.decodeIfPresent<bool>("keep_live_sources_alive").value_or(false);
        bool tripleBuffer = container.decodeIfPresent<bool>("triple_buffer3_d").value_or(false);
        bool autoFrameRate = container.decodeIfPresent<bool>("auto_frame_rate").value_or(true);
        nlohmann::json ndi = decodeOutputObject(container, "ndi_settings");
        nlohmann::json vrPreview = decodeOutputObject(container, "vr_preview_settings");
        nlohmann::json immersive = decodeOutputObject(container, "immersive_settings");
        nlohmann::json laser = decodeOutputObject(container, "laser_settings");
        std::optional<RecordFormat> format;
        if (auto decoded = container.decodeIfPresent<nlohmann::json>("record_format"))
            format = decodeCaseName<RecordFormat>(container.decoderForKey("record_format"), formatNames,
                                                  "RecordFormat");
        std::optional<RecordCodec> codec;
        if (auto decoded = container.decodeIfPresent<nlohmann::json>("record_codec"))
            codec = decodeCaseName<RecordCodec>(container.decoderForKey("record_codec"), codecNames, "RecordCodec");
        bool recordHDR = container.decodeIfPresent<bool>("record_h_d_r").value_or(false);
        // Last: a stored "on" counts an output session.
        std::shared_ptr<SyphonSettings> syphon;
        if (container.contains("syphon_settings") && !container.decodeNil("syphon_settings"))
            syphon = SyphonSettings::decode(container.decoderForKey("syphon_settings"));

        std::shared_ptr<RenderSettings> settings(new RenderSettings());
        settings->renderSize_ = renderSize;
        settings->applyRenderSize();
        settings->setFps(*fps);
        settings->lofiUpscale_ = lofi;
        settings->applyRenderSize();
        settings->enableChainCrossfade_ = crossfade;
        settings->keepLiveSourcesAlive_ = keepLive;
        settings->tripleBuffer3D_ = tripleBuffer;
        settings->setAutoFrameRate(autoFrameRate);
        if (syphon) settings->syphonSettings_ = std::move(syphon);
        settings->ndiSettings_ = std::move(ndi);
        settings->vrPreviewSettings_ = std::move(vrPreview);
        settings->immersiveSettings_ = std::move(immersive);
        settings->laserSettings_ = std::move(laser);
        if (format) settings->setRecordFormat(*format);
        if (codec) settings->setRecordCodec(*codec);
        settings->setRecordHDR(recordHDR);
        settings->cachedRecordHDR_.store(recordHDR);
        settings->copySwitchesToProcess();
        return settings;
    } catch (const DecodingError&) {
        throw DecodingError::typeMismatch("RenderSettings", decoder, "Wrong type for RenderSettings",
                                          std::current_exception());
    }
}

void RenderSettings::encode(Encoder& encoder) const {
    auto container = encoder.container();
    container.encode("render_size", renderSize_);
    container.encode("fps", framesPerSecond(fps_));
    container.encode("lofi_upscale", lofiUpscale_);
    container.encode("enable_chain_crossfade", enableChainCrossfade_);
    container.encode("keep_live_sources_alive", keepLiveSourcesAlive_);
    container.encode("triple_buffer3_d", tripleBuffer3D_);
    container.encode("auto_frame_rate", autoFrameRate_);
    container.encode("syphon_settings", *syphonSettings_);
    container.encode("ndi_settings", ndiSettings_);
    container.encode("vr_preview_settings", vrPreviewSettings_);
    container.encode("immersive_settings", immersiveSettings_);
    container.encode("laser_settings", laserSettings_);
    container.encode("record_format", std::string(rawValue(recordFormat_)));
    container.encode("record_codec", std::string(rawValue(recordCodec_)));
    container.encode("record_h_d_r", recordHDR_);
}

}  // namespace quillora
