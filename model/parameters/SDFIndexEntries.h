#pragma once

#include <memory>
#include <string>
#include <vector>

#include "model/parameters/IndexRows.h"
#include "model/parameters/ParameterIndexEntry.h"

namespace quillora {

// The index entries of a signed-distance-field generator and of each of its shapes, enabled
// or not. The fields name what the index reads of the generator (render/generators).
class SDFIndexEntries {
public:
    struct Primitive {
        std::shared_ptr<FloatValue> posX, posY, posZ, rotX, rotY, rotZ, size, scaleX, scaleY, scaleZ, param1, param2,
            roughness, metallic, emission, ior, opacity, smoothBlend, repeatX, repeatY, repeatZ, twistAmount,
            bendAmount, rimIntensity, rimExponent, noiseAmplitude, noiseFrequency, noiseSpeed, noiseOctaves, foldCount,
            foldAngle, foldOffset, onionThickness, onionLayers, onionOffset, morphAmount, fractalIterations,
            fractalPower, fractalBailout, gradientScale, gradientOffset, gradientSpeed, texBlend, texScale, travelPhase,
            mandelboxInnerRadius, mandelboxDetail, fractalTunnelFold, wireframeAmount, mass;
        std::shared_ptr<ColorValue> color, rimColor, gradientColorB;
    };
    struct Renderer {
        std::shared_ptr<FloatValue> camPosX, camPosY, camPosZ, camRotX, camRotY, camFOV, glowIntensity, glowFalloff,
            aoIntensity, aoRadius, fogDensity, fogStart;
        std::vector<Primitive> primitives;
    };

    // Twelve camera, glow, ambient-occlusion and fog values, then each shape under
    // " → Shape " + its position from 1.
    static std::vector<ParameterIndexEntry> rendererEntries(const Renderer& renderer, const std::string& prefix);
    // Fifty values, then the colour groups Color, Rim Color and Gradient Color: 59 entries.
    static std::vector<ParameterIndexEntry> primitiveEntries(const Primitive& primitive, const std::string& prefix);

    // The labelled members of the fixed lists, in list order.
    static IndexLayout<Renderer> rendererLayout();
    static IndexLayout<Primitive> primitiveLayout();
};

}  // namespace quillora
