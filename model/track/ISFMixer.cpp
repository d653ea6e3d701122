#include "model/track/ISFMixer.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <map>
#include <mutex>
#include <string>

#include "model/global/RenderMutex.h"
#include "model/parameters/ParameterSourceData.h"
#include "model/values/BoolValue.h"
#include "model/values/FloatValue.h"
#include "platform/coding/Codable.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/uuid/UUID.h"

namespace quillora {
namespace {

using BlendMode = ISFMixer::BlendMode;

constexpr std::array<std::string_view, ISFMixer::blendModeCount> rawValues{
    "max",
    "mix",
    "alphaBlack",
    "diff",
    "add",
    "subtract",
    "hue",
    "center",
    "sides",
    "left",
    "right",
    "top",
    "bottom",
    "darken",
    "darkerColor",
    "lighten",
    "multiply",
    "burn",
    "screen",
    "opticalFlow",
    "zoomOut",
    "zoomIn",
    "slideLeft",
    "slideRight",
    "slideUp",
    "slideDown",
    "rotate",
    "darker",
    "brighter",
    "overlay",
    "softLight",
    "hardLight",
    "vividLight",
    "linearLight",
    "pinLight",
    "hardMix",
    "colorDodge",
    "colorBurn",
    "exclusion",
    "divide",
    "saturationBlend",
    "color",
    "luminosity",
    "mixBO",
    "maxBO",
    "alphaBlackBO",
    "diffBO",
    "addBO",
    "subBO",
    "hueBO",
    "darkenBO",
    "darkerColorBO",
    "lightenBO",
    "multiplyBO",
    "burnBO",
    "screenBO",
    "sidesBO",
    "centerBO",
    "opticalFlowBO",
    "leftBO",
    "rightBO",
    "topBO",
    "bottomBO",
    "zoomOutBO",
    "zoomInBO",
    "slideLeftBO",
    "slideRightBO",
    "slideUpBO",
    "slideDownBO",
    "rotateBO",
    "darkerBO",
    "brighterBO",
    "overlayBO",
    "softLightBO",
    "hardLightBO",
    "vividLightBO",
    "linearLightBO",
    "pinLightBO",
    "hardMixBO",
    "colorDodgeBO",
    "colorBurnBO",
    "exclusionBO",
    "divideBO",
    "saturationBlendBO",
    "colorBO",
    "luminosityBO",
    "depth"};

constexpr std::array<BlendMode, ISFMixer::blendModeCount> canonicalModes{
    BlendMode::max,
    BlendMode::mix,
    BlendMode::alphaBlack,
    BlendMode::diff,
    BlendMode::add,
    BlendMode::subtract,
    BlendMode::hue,
    BlendMode::center,
    BlendMode::sides,
    BlendMode::left,
    BlendMode::right,
    BlendMode::top,
    BlendMode::bottom,
    BlendMode::darken,
    BlendMode::darkerColor,
    BlendMode::lighten,
    BlendMode::multiply,
    BlendMode::burn,
    BlendMode::screen,
    BlendMode::opticalFlow,
    BlendMode::zoomOut,
    BlendMode::zoomIn,
    BlendMode::slideLeft,
    BlendMode::slideRight,
    BlendMode::slideUp,
    BlendMode::slideDown,
    BlendMode::rotate,
    BlendMode::darker,
    BlendMode::brighter,
    BlendMode::overlay,
    BlendMode::softLight,
    BlendMode::hardLight,
    BlendMode::vividLight,
    BlendMode::linearLight,
    BlendMode::pinLight,
    BlendMode::hardMix,
    BlendMode::colorDodge,
    BlendMode::colorBurn,
    BlendMode::exclusion,
    BlendMode::divide,
    BlendMode::saturationBlend,
    BlendMode::color,
    BlendMode::luminosity,
    BlendMode::mix,
    BlendMode::max,
    BlendMode::alphaBlack,
    BlendMode::diff,
    BlendMode::add,
    BlendMode::subtract,
    BlendMode::hue,
    BlendMode::darken,
    BlendMode::darkerColor,
    BlendMode::lighten,
    BlendMode::multiply,
    BlendMode::burn,
    BlendMode::screen,
    BlendMode::sides,
    BlendMode::center,
    BlendMode::opticalFlow,
    BlendMode::left,
    BlendMode::right,
    BlendMode::top,
    BlendMode::bottom,
    BlendMode::zoomOut,
    BlendMode::zoomIn,
    BlendMode::slideLeft,
    BlendMode::slideRight,
    BlendMode::slideUp,
    BlendMode::slideDown,
    BlendMode::rotate,
    BlendMode::darker,
    BlendMode::brighter,
    BlendMode::overlay,
    BlendMode::softLight,
    BlendMode::hardLight,
    BlendMode::vividLight,
    BlendMode::linearLight,
    BlendMode::pinLight,
    BlendMode::hardMix,
    BlendMode::colorDodge,
    BlendMode::colorBurn,
    BlendMode::exclusion,
    BlendMode::divide,
    BlendMode::saturationBlend,
    BlendMode::color,
    BlendMode::luminosity,
    BlendMode::depth};

constexpr std::array<std::string_view, ISFMixer::blendModeCount> displayNamesByMode{
    "Max",
    "Mix",
    "Luma Key",
    "Difference",
    "Add",
    "Subtract",
    "Hue",
    "Center",
    "Sides",
    "Left",
    "Right",
    "Top",
    "Bottom",
    "Darken",
    "Darker Color",
    "Lighten",
    "Multiply",
    "Linear Burn",
    "Screen",
    "Optical Flow",
    "Zoom Out",
    "Zoom In",
    "Slide Left",
    "Slide Right",
    "Slide Up",
    "Slide Down",
    "Rotate",
    "Darker",
    "Brighter",
    "Overlay",
    "Soft Light",
    "Hard Light",
    "Vivid Light",
    "Linear Light",
    "Pin Light",
    "Hard Mix",
    "Color Dodge",
    "Color Burn",
    "Exclusion",
    "Divide",
    "Saturation",
    "Color",
    "Luminosity",
    "Mix",
    "Max",
    "Luma Key",
    "Difference",
    "Add",
    "Subtract",
    "Hue",
    "Darken",
    "Darker Color",
    "Lighten",
    "Multiply",
    "Linear Burn",
    "Screen",
    "Sides",
    "Center",
    "Optical Flow",
    "Left",
    "Right",
    "Top",
    "Bottom",
    "Zoom Out",
    "Zoom In",
    "Slide Left",
    "Slide Right",
    "Slide Up",
    "Slide Down",
    "Rotate",
    "Darker",
    "Brighter",
    "Overlay",
    "Soft Light",
    "Hard Light",
    "Vivid Light",
    "Linear Light",
    "Pin Light",
    "Hard Mix",
    "Color Dodge",
    "Color Burn",
    "Exclusion",
    "Divide",
    "Saturation",
    "Color",
    "Luminosity",
    "Depth"};

std::string lowercased(std::string_view text) {
    std::string result(text);
    std::transform(result.begin(), result.end(), result.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return result;
}

// Base mode → black-out variant, built once by walking every case.
const std::map<BlendMode, BlendMode>& alternateBlendTable() {
    static const std::map<BlendMode, BlendMode> table = [] {
        std::map<BlendMode, BlendMode> built;
        for (size_t index = 0; index < ISFMixer::blendModeCount; ++index) {
            auto mode = static_cast<BlendMode>(index);
            if (canonicalModes[index] != mode) built[canonicalModes[index]] = mode;
        }
        return built;
    }();
    return table;
}

}  // namespace

std::string_view ISFMixer::rawValue(BlendMode mode) {
    size_t index = static_cast<size_t>(mode);
    return index < blendModeCount ? rawValues[index] : "max";
}

std::optional<BlendMode> ISFMixer::blendModeFromRawValue(std::string_view raw) {
    for (size_t index = 0; index < blendModeCount; ++index)
        if (rawValues[index] == raw) return static_cast<BlendMode>(index);
    return std::nullopt;
}

BlendMode ISFMixer::canonical(BlendMode mode) {
    size_t index = static_cast<size_t>(mode);
    return index < blendModeCount ? canonicalModes[index] : mode;
}

std::string_view ISFMixer::displayName(BlendMode mode) {
    size_t index = static_cast<size_t>(mode);
    return index < blendModeCount ? displayNamesByMode[index] : "Max";
}

std::vector<std::string> ISFMixer::displayNames(const std::vector<BlendMode>& modes) {
    std::vector<std::string> names;
    names.reserve(modes.size());
    for (BlendMode mode : modes) names.emplace_back(displayName(mode));
    return names;
}

BlendMode ISFMixer::blackOutVariant(BlendMode mode) {
    const auto& table = alternateBlendTable();
    auto found = table.find(canonical(mode));
    return found == table.end() ? mode : found->second;
}

const std::vector<BlendMode>& ISFMixer::menuModes() {
    static const std::vector<BlendMode> modes{BlendMode::mix, BlendMode::max, BlendMode::alphaBlack, BlendMode::darken, BlendMode::darkerColor, BlendMode::multiply, BlendMode::colorBurn, BlendMode::burn, BlendMode::lighten, BlendMode::screen, BlendMode::colorDodge, BlendMode::add, BlendMode::overlay, BlendMode::softLight, BlendMode::hardLight, BlendMode::vividLight, BlendMode::linearLight, BlendMode::pinLight, BlendMode::hardMix, BlendMode::diff, BlendMode::exclusion, BlendMode::subtract, BlendMode::divide, BlendMode::hue, BlendMode::saturationBlend, BlendMode::color, BlendMode::luminosity, BlendMode::opticalFlow, BlendMode::center, BlendMode::sides, BlendMode::left, BlendMode::right, BlendMode::top, BlendMode::bottom, BlendMode::slideLeft, BlendMode::slideRight, BlendMode::slideUp, BlendMode::slideDown, BlendMode::zoomIn, BlendMode::zoomOut, BlendMode::rotate, BlendMode::darker, BlendMode::brighter};
    return modes;
}

const std::vector<BlendMode>& ISFMixer::blackOutModes() {
    static const std::vector<BlendMode> modes = [] {
        std::vector<BlendMode> built;
        for (BlendMode mode : menuModes()) built.push_back(blackOutVariant(mode));
        return built;
    }();
    return modes;
}

const std::vector<BlendMode>& ISFMixer::selectableBlendModes() { return blackOutModes(); }

BlendMode ISFMixer::selectableForm(BlendMode mode) { return blackOutVariant(mode); }

BlendMode ISFMixer::defaultLayerBlendMode() { return defaultLayerBlendMode(UserDefaults::standard()); }

BlendMode ISFMixer::defaultLayerBlendMode(const UserDefaults& defaults) {
    if (auto text = defaults.stringForKey("defaultLayerBlendMode"))
        if (auto mode = blendModeFromRawValue(*text); mode && canonical(*mode) == *mode) return *mode;
    return BlendMode::max;
}

std::optional<BlendMode> ISFMixer::fromName(std::string_view text) {
    std::string lowered = lowercased(text);
    for (BlendMode mode : menuModes())
        if (lowercased(displayName(mode)) == lowered || lowercased(rawValue(mode)) == lowered) return mode;
    if (auto mode = blendModeFromRawValue(text); mode && *mode != BlendMode::depth) return canonical(*mode);
    return std::nullopt;
}

std::shared_ptr<ISFMixer> ISFMixer::create(BlendMode blendMode, bool blackOut,
                                           std::optional<ParameterSource> mappingKind) {
    auto mixer = std::make_shared<ISFMixer>(Token{}, blendMode, blackOut);
    if (mappingKind) mixer->dryWet_->setMap(ParameterSourceData(*mappingKind, 0));
    return mixer;
}

ISFMixer::ISFMixer(Token, BlendMode mode, bool blackOut)
    : blendMode(mode, this),
      dryWet_(FloatValue::create(1.0f)),
      blackOut_(BoolValue::create(blackOut)),
      useSourceAlpha_(BoolValue::create(false)) {
    refreshActiveBlendMode();
}

ISFMixer::~ISFMixer() = default;

void ISFMixer::refreshActiveBlendMode() {
    BlendMode mode = blackOut_->isOn() ? blackOutVariant(blendMode.get()) : canonical(blendMode.get());
    activeBlendMode_.store(mode, std::memory_order_relaxed);
}

void ISFMixer::setBlackOut(bool on) {
    blackOut_->setIsOn(on);
    blendMode = on ? blackOutVariant(blendMode.get()) : canonical(blendMode.get());
    refreshActiveBlendMode();
}

void ISFMixer::applyBlendState(std::string_view modeText, std::optional<bool> blackOut) {
    auto mode = blendModeFromRawValue(modeText);
    if (!mode) return;
    bool switched = blackOut && *blackOut != blackOut_->isOn();
    if (switched) blackOut_->setIsOn(*blackOut);
    if (*mode != blendMode.get()) {
        blendMode = *mode;
        refreshActiveBlendMode();
        objectWillChange.emit();
    } else if (switched) {
        // A restored switch alone still changes what renders.
        refreshActiveBlendMode();
    }
}

void ISFMixer::setMask(std::optional<OpaqueStoredForm> mask) {
    objectWillChange.emit();
    mask_ = mask;
    renderMutexWrite([weak = weak_from_this(), mask = std::move(mask)] {
        if (auto self = weak.lock()) self->cachedMask_ = mask;
    });
}

void ISFMixer::setGeometryAdjust(std::optional<OpaqueStoredForm> geometryAdjust) {
    objectWillChange.emit();
    geometryAdjust_ = geometryAdjust;
    renderMutexWrite([weak = weak_from_this(), geometryAdjust = std::move(geometryAdjust)] {
        if (auto self = weak.lock()) self->cachedGeometryAdjust_ = geometryAdjust;
    });
}

void ISFMixer::releaseGPUResources() {
    renderMutexWrite([weak = weak_from_this()] {
        if (auto self = weak.lock()) self->blendState_.reset();
    });
}

size_t ISFMixer::hashValue() const {
    size_t seed = std::hash<std::string_view>()(rawValue(blendMode.get()));
    return seed ^ (std::hash<UUID>()(dryWet_->id()) + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2));
}

std::shared_ptr<ISFMixer> ISFMixer::decode(const Decoder& decoder) {
    try {
        KeyedDecodingContainer container = decoder.container();
        auto dryWet = container.decode<std::shared_ptr<FloatValue>>("dry_wet");
        BlendMode mode = container.decode<BlendMode>("blend_mode");
        auto blackOut = container.decodeIfPresent<std::shared_ptr<BoolValue>>("black_out");
        auto sourceAlpha = container.decodeIfPresent<std::shared_ptr<BoolValue>>("use_source_alpha");
        auto mask = container.decodeIfPresent<OpaqueStoredForm>("mask");
        auto geometryAdjust = container.decodeIfPresent<OpaqueStoredForm>("geometry_adjust");
        auto mixer = std::make_shared<ISFMixer>(Token{}, mode, true);
        mixer->dryWet_ = std::move(dryWet);
        if (blackOut && *blackOut) mixer->blackOut_ = std::move(*blackOut);
        if (sourceAlpha && *sourceAlpha) mixer->useSourceAlpha_ = std::move(*sourceAlpha);
        // No frame sees the mixer yet: the render copies are written at once.
        mixer->mask_ = mask;
        mixer->cachedMask_ = std::move(mask);
        mixer->geometryAdjust_ = geometryAdjust;
        mixer->cachedGeometryAdjust_ = std::move(geometryAdjust);
        mixer->refreshActiveBlendMode();
        return mixer;
    } catch (const DecodingError&) {
        throw DecodingError::typeMismatch("ISFMixer", decoder, "Wrong type for MIXEr");
    }
}

void ISFMixer::encode(Encoder& encoder) const {
    KeyedEncodingContainer container = encoder.container();
    container.encode("dry_wet", *dryWet_);
    if (mask_) container.encode("mask", *mask_);
    if (geometryAdjust_) container.encode("geometry_adjust", *geometryAdjust_);
    container.encode("blend_mode", blendMode.get());
    container.encode("black_out", *blackOut_);
    container.encode("use_source_alpha", *useSourceAlpha_);
}

BlendMode Coding<BlendMode>::decode(const Decoder& decoder) {
    std::string text = decoder.singleValueContainer().decode<std::string>();
    if (auto mode = ISFMixer::blendModeFromRawValue(text)) return *mode;
    throw DecodingError::dataCorrupted(decoder, "Cannot initialize BlendMode from invalid String value " + text);
}

void Coding<BlendMode>::encode(Encoder& encoder, BlendMode mode) {
    encoder.singleValueContainer().encode(std::string(ISFMixer::rawValue(mode)));
}

}  // namespace quillora
