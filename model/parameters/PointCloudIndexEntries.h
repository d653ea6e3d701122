#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/parameters/IndexRows.h"
#include "model/parameters/ParameterIndexEntry.h"

namespace quillora {

class ParameterIndexable;

// The index entries of the two cloud render items of the node-based 3-D renderer (the point
// cloud and the Gaussian splats), of the colorizer both carry, of the point cloud's look
// settings and of the triggers of their source playlists. The fields name what the index reads
// of those objects (points/, media/): each object fills them from its members.
class PointCloudIndexEntries {
public:
    // A media playlist's next, previous and random triggers and each source's own trigger.
    struct PlaylistTriggers {
        std::shared_ptr<BoolValue> nextTrigger, prevTrigger, randomTrigger;
        std::vector<std::shared_ptr<BoolValue>> sourceTriggers;
    };
    struct Colorizer {
        // amount, repeatCount, scatter, sensitivity, cooldown, accentAmount, accentSpread and
        // the h, s and v of accentColor, in that order.
        std::vector<std::shared_ptr<FloatValue>> floatValues;
        std::shared_ptr<SelectValue> driverSelect;
        // The mask's generator, when it has one: its on/off value and its own entries.
        std::shared_ptr<BoolValue> maskGeneratorOn;
        std::shared_ptr<const ParameterIndexable> maskGenerator;
    };
    struct TrackingSettings {
        std::shared_ptr<SelectValue> look;
        std::shared_ptr<FloatValue> threshold, motion, count, merge, scale, opacity;
    };
    struct VolumeSettings {
        std::shared_ptr<SelectValue> quality;
        std::shared_ptr<FloatValue> density, shadow, softness, scatter;
    };
    struct AsciiSettings {
        std::shared_ptr<SelectValue> layout, charset, pick;
        std::shared_ptr<FloatValue> cellSize, brightness, flickerSpeed;
    };
    struct LineShapeSettings {
        std::shared_ptr<SelectValue> shape;
        std::shared_ptr<FloatValue> count, size, depth, phase, leanX, leanY, fade, complexity;
    };
    struct LegacyDeformers {
        std::shared_ptr<FloatValue> twist, bend, circleMask, circleFeather, circleDepth;
    };
    struct Particles {
        // morphAmount is the amount of the morpher's settings.
        std::shared_ptr<FloatValue> scanDivision, lineWidth, lineGlow, streak, meshDensity, pointMaxSize, sizeVariance,
            sizeVarianceMax, organicShape, bitTwinkle, bitClump, bitDrift, bitGlow, bitTint, xGain, yGain, zGain,
            colorIntensity, pixelBrightness, lumaAlpha, blackClip, jitter, normalJitter, roughness, emission,
            rimIntensity, rimExponent, lensFocalDistance, lensAperture, lensNearBlurStart, lensFarBlurStart,
            lensBokehIntensity, lensChromaticIntensity, lensBarrelIntensity, lensChromaticSpread, lensBarrelStrength,
            proximityMaxDistance, proximityMinDistance, proximityLineAlpha, proximityLineTint, audioXYDepth,
            audioXYHelixTurns, chladniM, chladniN, chladniA, chladniB, chladniTune, chladniDamping, chladniSpeed,
            morphAmount;
        TrackingSettings pointTracking;
        VolumeSettings pointVolume;
        AsciiSettings pointAscii;
        LineShapeSettings lineShape;
        std::optional<LegacyDeformers> legacyDeformers;
        std::shared_ptr<ColorValue> materialColor, rimColor, bitTintColor;
        Colorizer colorizer;
        PlaylistTriggers sources;
        PlaylistTriggers texts;
    };
    struct Splats {
        std::shared_ptr<FloatValue> opacityScale, sizeScale, cutoffSigma, lightingAmount, colorMix, worldScale,
            morphAmount;
        Colorizer colorizer;
        PlaylistTriggers sources;
    };

    static std::vector<ParameterIndexEntry> particlesEntries(const Particles& particles, const std::string& prefix);
    static std::vector<ParameterIndexEntry> splatsEntries(const Splats& splats, const std::string& prefix);
    // Ten labelled values directly under the prefix, the driver choice, then the mask's
    // generator under " → Colorizer → Mask".
    static std::vector<ParameterIndexEntry> colorizerEntries(const Colorizer& colorizer, const std::string& prefix);

    static std::vector<ParameterIndexEntry> trackingEntries(const TrackingSettings& settings,
                                                            const std::string& prefix);
    static std::vector<ParameterIndexEntry> volumeEntries(const VolumeSettings& settings, const std::string& prefix);
    static std::vector<ParameterIndexEntry> asciiEntries(const AsciiSettings& settings, const std::string& prefix);
    static std::vector<ParameterIndexEntry> lineShapeEntries(const LineShapeSettings& settings,
                                                             const std::string& prefix);
    static std::vector<ParameterIndexEntry> legacyDeformerEntries(const LegacyDeformers& deformers,
                                                                  const std::string& prefix);
    // A point mask's generator: " → On" on its on/off value, then its own entries.
    static std::vector<ParameterIndexEntry> maskGeneratorEntries(const std::shared_ptr<BoolValue>& on,
                                                                 const ParameterIndexable& generator,
                                                                 const std::string& prefix);

    // The labelled members of the fixed lists, in list order.
    static IndexLayout<Particles> particlesLayout();
    static IndexLayout<Splats> splatsLayout();
    static IndexLayout<TrackingSettings> trackingLayout();
    static IndexLayout<VolumeSettings> volumeLayout();
    static IndexLayout<AsciiSettings> asciiLayout();
    static IndexLayout<LineShapeSettings> lineShapeLayout();
    static IndexLayout<LegacyDeformers> legacyDeformersLayout();
};

}  // namespace quillora
