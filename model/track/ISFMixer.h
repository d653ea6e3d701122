#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "model/parameters/ParameterSource.h"
#include "model/track/OpaqueStoredForm.h"
#include "platform/coding/CodingFwd.h"
#include "platform/observe/ObservableObject.h"
#include "platform/observe/Published.h"

namespace quillora {

class BoolValue;
class FloatValue;
class ISFMixerBlendState;
class UserDefaults;

// The blend stage of a place where one image is laid over another (an effect slot, a track, a
// chain crossfade): the mix amount, the black-out switch, source alpha and the blend mode. The
// render thread reads the dry/wet render value, the switches' render copies and
// activeBlendMode. The mask and geometry stages are kept as their stored forms until their
// renderers are loaded here; the blend pass itself (render/mixer) owns the GL state it keeps
// on the mixer. Two mixers are equal only when they are the same object.
class ISFMixer : public ObservableObject, public std::enable_shared_from_this<ISFMixer> {
    struct Token {};

public:
    // Raw value = case name. The 43 base modes, their 43 black-out variants, then depth.
    enum class BlendMode : uint8_t {
        max, mix, alphaBlack, diff, add, subtract, hue, center, sides, left, right, top, bottom, darken,
        darkerColor, lighten, multiply, burn, screen, opticalFlow, zoomOut, zoomIn, slideLeft, slideRight,
        slideUp, slideDown, rotate, darker, brighter, overlay, softLight, hardLight, vividLight, linearLight,
        pinLight, hardMix, colorDodge, colorBurn, exclusion, divide, saturationBlend, color, luminosity,
        mixBO, maxBO, alphaBlackBO, diffBO, addBO, subBO, hueBO, darkenBO, darkerColorBO, lightenBO,
        multiplyBO, burnBO, screenBO, sidesBO, centerBO, opticalFlowBO, leftBO, rightBO, topBO, bottomBO,
        zoomOutBO, zoomInBO, slideLeftBO, slideRightBO, slideUpBO, slideDownBO, rotateBO, darkerBO,
        brighterBO, overlayBO, softLightBO, hardLightBO, vividLightBO, linearLightBO, pinLightBO, hardMixBO,
        colorDodgeBO, colorBurnBO, exclusionBO, divideBO, saturationBlendBO, colorBO, luminosityBO,
        depth,
    };
    static constexpr size_t blendModeCount = 87;

    static std::string_view rawValue(BlendMode mode);
    // Exact, case-sensitive.
    static std::optional<BlendMode> blendModeFromRawValue(std::string_view rawValue);
    // The base mode of a black-out variant; every other mode is its own.
    static BlendMode canonical(BlendMode mode);
    // The display name of the canonical mode.
    static std::string_view displayName(BlendMode mode);
    static std::vector<std::string> displayNames(const std::vector<BlendMode>& modes);
    // The black-out variant of the canonical mode; depth stays depth.
    static BlendMode blackOutVariant(BlendMode mode);
    // The 43 base modes in menu order.
    static const std::vector<BlendMode>& menuModes();
    // menuModes through blackOutVariant.
    static const std::vector<BlendMode>& blackOutModes();
    // The modes that blend choice values index (the chain crossfade's list).
    static const std::vector<BlendMode>& selectableBlendModes();
    // The entry of selectableBlendModes that stands for the mode (its black-out variant).
    static BlendMode selectableForm(BlendMode mode);
    // The mode named by the setting "defaultLayerBlendMode" when that names a canonical mode,
    // else max.
    static BlendMode defaultLayerBlendMode();
    static BlendMode defaultLayerBlendMode(const UserDefaults& defaults);
    // Lookup by display name or raw value (either case) among the menu modes, then by exact raw
    // value (giving its canonical mode); depth and unknown text give none.
    static std::optional<BlendMode> fromName(std::string_view text);

    // Dry/wet 1.0; with a mapping kind the dry/wet value is mapped to it (channel 0).
    static std::shared_ptr<ISFMixer> create(BlendMode blendMode, bool blackOut,
                                            std::optional<ParameterSource> mappingKind = std::nullopt);
    ISFMixer(Token, BlendMode blendMode, bool blackOut);
    ~ISFMixer() override;
    ISFMixer(const ISFMixer&) = delete;
    ISFMixer& operator=(const ISFMixer&) = delete;

    const std::shared_ptr<FloatValue>& dryWet() const { return dryWet_; }
    const std::shared_ptr<BoolValue>& blackOut() const { return blackOut_; }
    const std::shared_ptr<BoolValue>& useSourceAlpha() const { return useSourceAlpha_; }
    // The chosen mode; may hold a black-out variant. Owners that assign it refresh the rendered mode.
    Published<BlendMode> blendMode;
    const std::optional<OpaqueStoredForm>& mask() const { return mask_; }
    const std::optional<OpaqueStoredForm>& geometryAdjust() const { return geometryAdjust_; }
    // Main thread. Announced; the render copy follows through the render-side write rule.
    void setMask(std::optional<OpaqueStoredForm> mask);
    void setGeometryAdjust(std::optional<OpaqueStoredForm> geometryAdjust);
    // Render side: the copies the blend pass reads.
    const std::optional<OpaqueStoredForm>& cachedMask() const { return cachedMask_; }
    const std::optional<OpaqueStoredForm>& cachedGeometryAdjust() const { return cachedGeometryAdjust_; }

    // Render thread only: the GL state the blend pass keeps for this mixer (its scenes, the mode
    // they were built for, the last top size it reported). Null until the first blend.
    std::shared_ptr<ISFMixerBlendState>& blendState() { return blendState_; }
    // When the owner is torn down: the blend pass state is dropped through the render-side
    // write rule, so no frame loses a scene it is using; the next blend rebuilds it.
    void releaseGPUResources();

    // The raw value of blendMode combined with the id of dryWet.
    size_t hashValue() const;

    // The mode actually rendered: the black-out variant while the switch is on, else the
    // canonical mode. One byte, read by the render thread.
    BlendMode activeBlendMode() const { return activeBlendMode_.load(std::memory_order_relaxed); }
    void refreshActiveBlendMode();
    // Sets the switch (its render copy follows) and moves the mode to the matching variant.
    void setBlackOut(bool on);
    // Restores a blend state kept by snapshots and scenes; unknown text changes nothing.
    void applyBlendState(std::string_view modeText, std::optional<bool> blackOut);

    // Required "dry_wet" and "blend_mode"; any failure is "Wrong type for MIXEr".
    static std::shared_ptr<ISFMixer> decode(const Decoder& decoder);
    void encode(Encoder& encoder) const;

private:
    std::shared_ptr<FloatValue> dryWet_;
    std::shared_ptr<BoolValue> blackOut_;
    std::shared_ptr<BoolValue> useSourceAlpha_;
    std::optional<OpaqueStoredForm> mask_;
    std::optional<OpaqueStoredForm> geometryAdjust_;
    std::optional<OpaqueStoredForm> cachedMask_;
    std::optional<OpaqueStoredForm> cachedGeometryAdjust_;
    std::shared_ptr<ISFMixerBlendState> blendState_;
    std::atomic<BlendMode> activeBlendMode_{BlendMode::max};
};

template <>
struct Coding<ISFMixer> {
    static std::string typeName() { return "ISFMixer"; }
    static std::shared_ptr<ISFMixer> decode(const Decoder& decoder) { return ISFMixer::decode(decoder); }
    static void encode(Encoder& encoder, const ISFMixer& mixer) { mixer.encode(encoder); }
};

template <>
struct Coding<ISFMixer::BlendMode> {
    static std::string typeName() { return "BlendMode"; }
    static ISFMixer::BlendMode decode(const Decoder& decoder);
    static void encode(Encoder& encoder, ISFMixer::BlendMode mode);
};

}  // namespace quillora

template <>
struct std::hash<quillora::ISFMixer> {
    size_t operator()(const quillora::ISFMixer& mixer) const noexcept { return mixer.hashValue(); }
};
