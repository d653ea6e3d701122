#include "model/parameters/PointCloudIndexEntries.h"

#include "model/parameters/IndexRows.h"
#include "model/parameters/ParameterIndexable.h"

namespace quillora {
namespace {

using Pa = PointCloudIndexEntries::Particles;
using Sp = PointCloudIndexEntries::Splats;
using Tr = PointCloudIndexEntries::TrackingSettings;
using Vo = PointCloudIndexEntries::VolumeSettings;
using As = PointCloudIndexEntries::AsciiSettings;
using Li = PointCloudIndexEntries::LineShapeSettings;
using Le = PointCloudIndexEntries::LegacyDeformers;

constexpr IndexRow<Pa> particleRows[] = {
    IndexRow<Pa>::number(" \u2192 Scan Division", &Pa::scanDivision),
    IndexRow<Pa>::number(" \u2192 Line Width", &Pa::lineWidth),
    IndexRow<Pa>::number(" \u2192 Line Glow", &Pa::lineGlow),
    IndexRow<Pa>::number(" \u2192 Streak", &Pa::streak),
    IndexRow<Pa>::number(" \u2192 Mesh Density", &Pa::meshDensity),
    IndexRow<Pa>::number(" \u2192 Point Size", &Pa::pointMaxSize),
    IndexRow<Pa>::number(" \u2192 Size Variance", &Pa::sizeVariance),
    IndexRow<Pa>::number(" \u2192 Size Variance Max", &Pa::sizeVarianceMax),
    IndexRow<Pa>::number(" \u2192 Organic Shape", &Pa::organicShape),
    IndexRow<Pa>::number(" \u2192 Noise Bits Twinkle", &Pa::bitTwinkle),
    IndexRow<Pa>::number(" \u2192 Noise Bits Clump", &Pa::bitClump),
    IndexRow<Pa>::number(" \u2192 Noise Bits Drift", &Pa::bitDrift),
    IndexRow<Pa>::number(" \u2192 Noise Bits Glow", &Pa::bitGlow),
    IndexRow<Pa>::number(" \u2192 Noise Bits Tint", &Pa::bitTint),
    IndexRow<Pa>::number(" \u2192 X Gain", &Pa::xGain),
    IndexRow<Pa>::number(" \u2192 Y Gain", &Pa::yGain),
    IndexRow<Pa>::number(" \u2192 Z Gain", &Pa::zGain),
    IndexRow<Pa>::number(" \u2192 Color Intensity", &Pa::colorIntensity),
    IndexRow<Pa>::number(" \u2192 Pixel Brightness", &Pa::pixelBrightness),
    IndexRow<Pa>::number(" \u2192 Luma Alpha", &Pa::lumaAlpha),
    IndexRow<Pa>::number(" \u2192 Black Clip", &Pa::blackClip),
    IndexRow<Pa>::number(" \u2192 Jitter", &Pa::jitter),
    IndexRow<Pa>::number(" \u2192 Normal Jitter", &Pa::normalJitter),
    IndexRow<Pa>::number(" \u2192 Roughness", &Pa::roughness),
    IndexRow<Pa>::number(" \u2192 Emission", &Pa::emission),
    IndexRow<Pa>::number(" \u2192 Rim Intensity", &Pa::rimIntensity),
    IndexRow<Pa>::number(" \u2192 Rim Exponent", &Pa::rimExponent),
    IndexRow<Pa>::number(" \u2192 Focal Distance", &Pa::lensFocalDistance),
    IndexRow<Pa>::number(" \u2192 Aperture", &Pa::lensAperture),
    IndexRow<Pa>::number(" \u2192 Near Blur", &Pa::lensNearBlurStart),
    IndexRow<Pa>::number(" \u2192 Far Blur", &Pa::lensFarBlurStart),
    IndexRow<Pa>::number(" \u2192 Bokeh", &Pa::lensBokehIntensity),
    IndexRow<Pa>::number(" \u2192 Chromatic Aberration", &Pa::lensChromaticIntensity),
    IndexRow<Pa>::number(" \u2192 Barrel Distortion", &Pa::lensBarrelIntensity),
    IndexRow<Pa>::number(" \u2192 Chromatic Spread", &Pa::lensChromaticSpread),
    IndexRow<Pa>::number(" \u2192 Barrel Strength", &Pa::lensBarrelStrength),
    IndexRow<Pa>::number(" \u2192 Proximity Max", &Pa::proximityMaxDistance),
    IndexRow<Pa>::number(" \u2192 Proximity Min", &Pa::proximityMinDistance),
    IndexRow<Pa>::number(" \u2192 Proximity Alpha", &Pa::proximityLineAlpha),
    IndexRow<Pa>::number(" \u2192 Proximity Tint", &Pa::proximityLineTint),
    IndexRow<Pa>::number(" \u2192 Audio XY Depth", &Pa::audioXYDepth),
    IndexRow<Pa>::number(" \u2192 Audio XY Helix Turns", &Pa::audioXYHelixTurns),
    IndexRow<Pa>::number(" \u2192 Chladni M", &Pa::chladniM),
    IndexRow<Pa>::number(" \u2192 Chladni N", &Pa::chladniN),
    IndexRow<Pa>::number(" \u2192 Chladni A", &Pa::chladniA),
    IndexRow<Pa>::number(" \u2192 Chladni B", &Pa::chladniB),
    IndexRow<Pa>::number(" \u2192 Chladni Tune", &Pa::chladniTune),
    IndexRow<Pa>::number(" \u2192 Chladni Damping", &Pa::chladniDamping),
    IndexRow<Pa>::number(" \u2192 Chladni Speed", &Pa::chladniSpeed),
    IndexRow<Pa>::number(" \u2192 Transition Amount", &Pa::morphAmount),
};

constexpr ColorRow<Pa> particleColors[] = {
    {" \u2192 Color", &Pa::materialColor},
    {" \u2192 Rim Color", &Pa::rimColor},
    {" \u2192 Noise Bits Tint Color", &Pa::bitTintColor},
};

constexpr IndexRow<Sp> splatRows[] = {
    IndexRow<Sp>::number(" \u2192 Opacity", &Sp::opacityScale),
    IndexRow<Sp>::number(" \u2192 Size", &Sp::sizeScale),
    IndexRow<Sp>::number(" \u2192 Cutoff", &Sp::cutoffSigma),
    IndexRow<Sp>::number(" \u2192 Lighting", &Sp::lightingAmount),
    IndexRow<Sp>::number(" \u2192 Pixel Mix", &Sp::colorMix),
    IndexRow<Sp>::number(" \u2192 World Scale", &Sp::worldScale),
    IndexRow<Sp>::number(" \u2192 Transition Amount", &Sp::morphAmount),
};

constexpr IndexRow<Tr> trackingRows[] = {
    IndexRow<Tr>::choice(" \u2192 Tracking Look", &Tr::look),
    IndexRow<Tr>::number(" \u2192 Tracking Threshold", &Tr::threshold),
    IndexRow<Tr>::number(" \u2192 Tracking Motion", &Tr::motion),
    IndexRow<Tr>::number(" \u2192 Tracking Count", &Tr::count),
    IndexRow<Tr>::number(" \u2192 Tracking Merge", &Tr::merge),
    IndexRow<Tr>::number(" \u2192 Tracking Scale", &Tr::scale),
    IndexRow<Tr>::number(" \u2192 Tracking Opacity", &Tr::opacity),
};

constexpr IndexRow<Vo> volumeRows[] = {
    IndexRow<Vo>::choice(" \u2192 Volume Quality", &Vo::quality),
    IndexRow<Vo>::number(" \u2192 Volume Density", &Vo::density),
    IndexRow<Vo>::number(" \u2192 Volume Shadow", &Vo::shadow),
    IndexRow<Vo>::number(" \u2192 Volume Softness", &Vo::softness),
    IndexRow<Vo>::number(" \u2192 Volume Scatter", &Vo::scatter),
};

constexpr IndexRow<As> asciiRows[] = {
    IndexRow<As>::choice(" \u2192 ASCII Layout", &As::layout),
    IndexRow<As>::choice(" \u2192 ASCII Charset", &As::charset),
    IndexRow<As>::choice(" \u2192 ASCII Glyph", &As::pick),
    IndexRow<As>::number(" \u2192 ASCII Cell Size", &As::cellSize),
    IndexRow<As>::number(" \u2192 ASCII Brightness", &As::brightness),
    IndexRow<As>::number(" \u2192 ASCII Flicker Speed", &As::flickerSpeed),
};

constexpr IndexRow<Li> lineShapeRows[] = {
    IndexRow<Li>::choice(" \u2192 Line Shape", &Li::shape),
    IndexRow<Li>::number(" \u2192 Line Count", &Li::count),
    IndexRow<Li>::number(" \u2192 Line Size", &Li::size),
    IndexRow<Li>::number(" \u2192 Line Depth", &Li::depth),
    IndexRow<Li>::number(" \u2192 Line Phase", &Li::phase),
    IndexRow<Li>::number(" \u2192 Line Lean X", &Li::leanX),
    IndexRow<Li>::number(" \u2192 Line Lean Y", &Li::leanY),
    IndexRow<Li>::number(" \u2192 Line Fade", &Li::fade),
    IndexRow<Li>::number(" \u2192 Line Complexity", &Li::complexity),
};

constexpr IndexRow<Le> legacyRows[] = {
    IndexRow<Le>::number(" \u2192 Twist", &Le::twist),
    IndexRow<Le>::number(" \u2192 Bend", &Le::bend),
    IndexRow<Le>::number(" \u2192 Circle Mask", &Le::circleMask),
    IndexRow<Le>::number(" \u2192 Circle Feather", &Le::circleFeather),
    IndexRow<Le>::number(" \u2192 Circle Depth", &Le::circleDepth),
};

const std::vector<std::string_view> colorizerLabels = {
    "Amount",        "Repeat", "Scatter",    "Sensitivity",       "Cooldown",
    "Accent Amount", "Spread", "Accent Hue", "Accent Saturation", "Accent Brightness"};

void appendTrigger(std::vector<ParameterIndexEntry>& list, const std::shared_ptr<BoolValue>& trigger,
                   std::string path) {
    if (trigger) list.push_back(ParameterIndexEntry::initBool(trigger, std::move(path)));
}

void appendPlaylistTriggers(std::vector<ParameterIndexEntry>& list,
                            const PointCloudIndexEntries::PlaylistTriggers& playlist, const std::string& prefix,
                            std::string_view word) {
    appendTrigger(list, playlist.nextTrigger, prefix + " \u2192 " + std::string(word) + "Next");
    appendTrigger(list, playlist.prevTrigger, prefix + " \u2192 " + std::string(word) + "Prev");
    appendTrigger(list, playlist.randomTrigger, prefix + " \u2192 " + std::string(word) + "Random");
}

void appendSourceTriggers(std::vector<ParameterIndexEntry>& list,
                          const PointCloudIndexEntries::PlaylistTriggers& playlist, const std::string& prefix,
                          std::string_view label) {
    for (size_t i = 0; i < playlist.sourceTriggers.size(); ++i)
        appendTrigger(list, playlist.sourceTriggers[i], numberedPath(prefix, label, i + 1));
}

}  // namespace

std::vector<ParameterIndexEntry> PointCloudIndexEntries::particlesEntries(const Particles& particles,
                                                                          const std::string& prefix) {
    std::vector<ParameterIndexEntry> list;
    appendRows<Pa>(list, particles, particleRows, prefix);
    appendEntries(list, trackingEntries(particles.pointTracking, prefix));
    appendEntries(list, volumeEntries(particles.pointVolume, prefix));
    appendEntries(list, asciiEntries(particles.pointAscii, prefix));
    appendEntries(list, lineShapeEntries(particles.lineShape, prefix));
    if (particles.legacyDeformers) appendEntries(list, legacyDeformerEntries(*particles.legacyDeformers, prefix));
    appendColorRows<Pa>(list, particles, particleColors, prefix);
    appendEntries(list, colorizerEntries(particles.colorizer, prefix));
    appendPlaylistTriggers(list, particles.sources, prefix, "");
    appendPlaylistTriggers(list, particles.texts, prefix, "Text ");
    appendSourceTriggers(list, particles.sources, prefix, " \u2192 Point Cloud ");
    appendSourceTriggers(list, particles.texts, prefix, " \u2192 Text ");
    return list;
}

std::vector<ParameterIndexEntry> PointCloudIndexEntries::splatsEntries(const Splats& splats,
                                                                       const std::string& prefix) {
    std::vector<ParameterIndexEntry> list;
    appendRows<Sp>(list, splats, splatRows, prefix);
    appendPlaylistTriggers(list, splats.sources, prefix, "");
    appendEntries(list, colorizerEntries(splats.colorizer, prefix));
    appendSourceTriggers(list, splats.sources, prefix, " \u2192 Splat ");
    return list;
}

std::vector<ParameterIndexEntry> PointCloudIndexEntries::colorizerEntries(const Colorizer& colorizer,
                                                                          const std::string& prefix) {
    std::vector<ParameterIndexEntry> list =
        ParameterIndexEntry::labelledFloatEntries(colorizer.floatValues, colorizerLabels, prefix);
    if (colorizer.driverSelect)
        list.push_back(ParameterIndexEntry::initSelect(colorizer.driverSelect, prefix + " \u2192 Driver"));
    if (colorizer.maskGenerator)
        appendEntries(list, maskGeneratorEntries(colorizer.maskGeneratorOn, *colorizer.maskGenerator,
                                                 prefix + " \u2192 Colorizer \u2192 Mask"));
    return list;
}

std::vector<ParameterIndexEntry> PointCloudIndexEntries::trackingEntries(const TrackingSettings& settings,
                                                                         const std::string& prefix) {
    std::vector<ParameterIndexEntry> list;
    appendRows<Tr>(list, settings, trackingRows, prefix);
    return list;
}

std::vector<ParameterIndexEntry> PointCloudIndexEntries::volumeEntries(const VolumeSettings& settings,
                                                                       const std::string& prefix) {
    std::vector<ParameterIndexEntry> list;
    appendRows<Vo>(list, settings, volumeRows, prefix);
    return list;
}

std::vector<ParameterIndexEntry> PointCloudIndexEntries::asciiEntries(const AsciiSettings& settings,
                                                                      const std::string& prefix) {
    std::vector<ParameterIndexEntry> list;
    appendRows<As>(list, settings, asciiRows, prefix);
    return list;
}

std::vector<ParameterIndexEntry> PointCloudIndexEntries::lineShapeEntries(const LineShapeSettings& settings,
                                                                          const std::string& prefix) {
    std::vector<ParameterIndexEntry> list;
    appendRows<Li>(list, settings, lineShapeRows, prefix);
    return list;
}

std::vector<ParameterIndexEntry> PointCloudIndexEntries::legacyDeformerEntries(const LegacyDeformers& deformers,
                                                                               const std::string& prefix) {
    std::vector<ParameterIndexEntry> list;
    appendRows<Le>(list, deformers, legacyRows, prefix);
    return list;
}

std::vector<ParameterIndexEntry> PointCloudIndexEntries::maskGeneratorEntries(const std::shared_ptr<BoolValue>& on,
                                                                              const ParameterIndexable& generator,
                                                                              const std::string& prefix) {
    std::vector<ParameterIndexEntry> list;
    appendTrigger(list, on, prefix + " \u2192 On");
    appendEntries(list, generator.parameterIndexEntries(prefix));
    return list;
}

IndexLayout<PointCloudIndexEntries::Particles> PointCloudIndexEntries::particlesLayout() {
    return {particleRows, particleColors};
}

IndexLayout<PointCloudIndexEntries::Splats> PointCloudIndexEntries::splatsLayout() { return {splatRows, {}}; }

IndexLayout<PointCloudIndexEntries::TrackingSettings> PointCloudIndexEntries::trackingLayout() {
    return {trackingRows, {}};
}

IndexLayout<PointCloudIndexEntries::VolumeSettings> PointCloudIndexEntries::volumeLayout() { return {volumeRows, {}}; }

IndexLayout<PointCloudIndexEntries::AsciiSettings> PointCloudIndexEntries::asciiLayout() { return {asciiRows, {}}; }

IndexLayout<PointCloudIndexEntries::LineShapeSettings> PointCloudIndexEntries::lineShapeLayout() {
    return {lineShapeRows, {}};
}

IndexLayout<PointCloudIndexEntries::LegacyDeformers> PointCloudIndexEntries::legacyDeformersLayout() {
    return {legacyRows, {}};
}

}  // namespace quillora
