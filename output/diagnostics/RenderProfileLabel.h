#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace quillora {

// What a profiler node stands for. Kinds consumer to effect take part in visit counting and
// isolation.
enum class RenderProfileNodeKind : uint8_t {
    consumer = 0,
    section = 1,
    track = 2,
    chain = 3,
    effect = 4,
    object3D = 5,
    gpuPass = 6,
    gpuCommandBuffer = 7,
};

std::optional<RenderProfileNodeKind> renderProfileNodeKindFromRaw(uint8_t raw);

// Section, GPU pass and command-buffer labels; the title is the stored and shown form.
enum class RenderProfileLabel : uint8_t {
    parameters,
    chainAudition,
    clock,
    effectPreview,
    feedback,
    trackBlend,
    quadMapping,
    projectionQuads,
    masterMix,
    syphonOutput,
    ndiOutput,
    vrPreview,
    recording,
    laserOutput,
    visionCapture,
    scene3D,
    reflectionPrePass,
    geometry,
    geometryFromTexture,
    geometryFromAudio,
    plyTwistBend,
    twistBend,
    particleRemap,
    noiseDisplacement,
    audioDisplacement,
    directionalFlow,
    forceField,
    opticalFlow,
    particleSim,
    hairSolve,
    pointFalloff,
    pointStepper,
    pointMagnetize,
    pointShapeAttractor,
    pointSculpt,
    pointDepthSurface,
    pointFilter,
    pointAttractor,
    pointLifetime,
    pointMask,
    pointSymmetry,
    pointDrip,
    pointBead,
    pointSize,
    pointStickToSurface,
    pointCloth,
    sdfFieldBake,
    fluidSim3D,
    pointMotion,
    positionTexture,
    normals,
    densityAO,
    volumeSplat,
    proximityLinesBuild,
    trackedPointsSample,
    pointDensity,
    splatLift,
    depthSubmit,
    shadowMap,
    splatShadowMap,
    clear,
    depthPrePass,
    colorPass,
    streakShade,
    defocusedPoints,
    proximityLinesDraw,
    trackedPointsDraw,
    sdfRaymarch,
    splatProjection,
    splatSort,
    splatLighting,
    splatDraw,
    drawTrail,
    depthOfField,
    bloom,
    godRays,
    volumeMarch,
    motionBlur,
    soften,
    hdrResolve,
    debugOverlay,
    immersiveStitch,
    metalGPU,
    otherGPU
};

std::string_view title(RenderProfileLabel label);
std::optional<RenderProfileLabel> renderProfileLabelFromTitle(std::string_view title);

}  // namespace quillora
