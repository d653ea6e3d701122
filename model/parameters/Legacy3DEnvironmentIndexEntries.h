#pragma once

#include <memory>
#include <string>
#include <vector>

#include "model/parameters/IndexRows.h"
#include "model/parameters/ParameterIndexEntry.h"

namespace quillora {

class ParameterIndexable;

// The index entries of a chain's 3-D environment of the older model and of its editable lights.
// The fields name what the index reads of them (scene3d/): each fills them from its members.
class Legacy3DEnvironmentIndexEntries {
public:
    struct Light {
        std::shared_ptr<FloatValue> intensity, posX, posY, posZ, radius, sphereSize, bulbAmbiance, bulbFlare, spotAngle,
            spotSoftness, spotDirX, spotDirY, spotDirZ;
        std::shared_ptr<ColorValue> color;
        // The layer of the light's sound, when it has one; it lists its entries without the
        // energy entry.
        std::shared_ptr<const ParameterIndexable> soundLayer;
    };
    struct Environment {
        std::shared_ptr<FloatValue> ambientLight, glowIntensity, glowFalloff, aoIntensity, aoRadius, fogDensity,
            fogStart, dofFocalDistance, dofAperture, dofMaxCoC, godRayIntensity, godRayDecay, godRaySpread, godRayNoise,
            godRayNoiseSpeed, godRayHeight, godRayChromaticAbs, godRayAnisotropy, godRayDenoise, filmExposure,
            filmVignette, filmGrain, bloomAnamorphic, soften, vibrancy, contrast, sceneBoundRadius, floorY,
            floorRoughness, floorMetallic, floorReflect, backdropZ, backdropRoughness, backdropMetallic,
            backdropReflect, renderScale, marchSteps, pcShadowIntensity, pcShadowQuality, pcShadowBlackPoint,
            pcShadowSoftness;
        std::shared_ptr<ColorValue> glowColor, fogColor, floorColor, backdropColor;
        std::vector<Light> lights;
    };

    // 41 values, four colour groups, then each light under " → Light " + its position from 1.
    static std::vector<ParameterIndexEntry> environmentEntries(const Environment& environment,
                                                               const std::string& prefix);
    // Thirteen values, the colour group, then the sound layer's entries under " → Sound".
    static std::vector<ParameterIndexEntry> lightEntries(const Light& light, const std::string& prefix);

    // The labelled members of the fixed lists, in list order.
    static IndexLayout<Environment> environmentLayout();
    static IndexLayout<Light> lightLayout();
};

}  // namespace quillora
