#include "output/diagnostics/RenderProfileLabel.h"

#include <utility>

namespace quillora {
namespace {

constexpr std::pair<RenderProfileLabel, std::string_view> titles[] = {
    {RenderProfileLabel::parameters, "Parameters & modulation"},
    {RenderProfileLabel::chainAudition, "Chain audition"},
    {RenderProfileLabel::clock, "Clock & physics"},
    {RenderProfileLabel::effectPreview, "Effect preview"},
    {RenderProfileLabel::feedback, "Feedback"},
    {RenderProfileLabel::trackBlend, "Track blend"},
    {RenderProfileLabel::quadMapping, "Quad mapping"},
    {RenderProfileLabel::projectionQuads, "Projection quads"},
    {RenderProfileLabel::masterMix, "Master mix"},
    {RenderProfileLabel::syphonOutput, "Syphon output"},
    {RenderProfileLabel::ndiOutput, "NDI output"},
    {RenderProfileLabel::vrPreview, "VR preview"},
    {RenderProfileLabel::recording, "Recording"},
    {RenderProfileLabel::laserOutput, "Laser output"},
    {RenderProfileLabel::visionCapture, "Vision capture"},
    {RenderProfileLabel::scene3D, "3D scene"},
    {RenderProfileLabel::reflectionPrePass, "Reflection/refraction pre-pass"},
    {RenderProfileLabel::geometry, "Geometry"},
    {RenderProfileLabel::geometryFromTexture, "Geometry from texture"},
    {RenderProfileLabel::geometryFromAudio, "Geometry from audio"},
    {RenderProfileLabel::plyTwistBend, "PLY twist/bend"},
    {RenderProfileLabel::twistBend, "Twist/bend"},
    {RenderProfileLabel::particleRemap, "Particle remap"},
    {RenderProfileLabel::noiseDisplacement, "Noise displacement"},
    {RenderProfileLabel::audioDisplacement, "Audio displacement"},
    {RenderProfileLabel::directionalFlow, "Directional flow"},
    {RenderProfileLabel::forceField, "Force field"},
    {RenderProfileLabel::opticalFlow, "Optical flow"},
    {RenderProfileLabel::particleSim, "Particle sim"},
    {RenderProfileLabel::hairSolve, "Hair solve"},
    {RenderProfileLabel::pointFalloff, "Point falloff"},
    {RenderProfileLabel::pointStepper, "Point stepper"},
    {RenderProfileLabel::pointMagnetize, "Point magnetize"},
    {RenderProfileLabel::pointShapeAttractor, "Point shape attractor"},
    {RenderProfileLabel::pointSculpt, "Point sculpt"},
    {RenderProfileLabel::pointDepthSurface, "Point depth surface"},
    {RenderProfileLabel::pointFilter, "Point filter"},
    {RenderProfileLabel::pointAttractor, "Point attractor"},
    {RenderProfileLabel::pointLifetime, "Point lifetime"},
    {RenderProfileLabel::pointMask, "Point mask"},
    {RenderProfileLabel::pointSymmetry, "Point symmetry"},
    {RenderProfileLabel::pointDrip, "Point drip"},
    {RenderProfileLabel::pointBead, "Point bead"},
    {RenderProfileLabel::pointSize, "Point size"},
    {RenderProfileLabel::pointStickToSurface, "Point stick to surface"},
    {RenderProfileLabel::pointCloth, "Point cloth"},
    {RenderProfileLabel::sdfFieldBake, "SDF field bake"},
    {RenderProfileLabel::fluidSim3D, "Fluid sim (3D)"},
    {RenderProfileLabel::pointMotion, "Point motion"},
    {RenderProfileLabel::positionTexture, "Position texture"},
    {RenderProfileLabel::normals, "Normals"},
    {RenderProfileLabel::densityAO, "Density AO"},
    {RenderProfileLabel::volumeSplat, "Volume splat"},
    {RenderProfileLabel::proximityLinesBuild, "Proximity lines (build)"},
    {RenderProfileLabel::trackedPointsSample, "Tracked points (sample)"},
    {RenderProfileLabel::pointDensity, "Point density"},
    {RenderProfileLabel::splatLift, "Splat lift (live texture)"},
    {RenderProfileLabel::depthSubmit, "Depth estimate input"},
    {RenderProfileLabel::shadowMap, "Shadow map"},
    {RenderProfileLabel::splatShadowMap, "Splat shadow map"},
    {RenderProfileLabel::clear, "Clear"},
    {RenderProfileLabel::depthPrePass, "Depth pre-pass"},
    {RenderProfileLabel::colorPass, "Color pass"},
    {RenderProfileLabel::streakShade, "Streak shade"},
    {RenderProfileLabel::defocusedPoints, "Defocused points"},
    {RenderProfileLabel::proximityLinesDraw, "Proximity lines (draw)"},
    {RenderProfileLabel::trackedPointsDraw, "Tracked points (draw)"},
    {RenderProfileLabel::sdfRaymarch, "SDF raymarch"},
    {RenderProfileLabel::splatProjection, "Splat projection"},
    {RenderProfileLabel::splatSort, "Splat sort"},
    {RenderProfileLabel::splatLighting, "Splat lighting"},
    {RenderProfileLabel::splatDraw, "Splat draw"},
    {RenderProfileLabel::drawTrail, "Draw trail"},
    {RenderProfileLabel::depthOfField, "Depth of field"},
    {RenderProfileLabel::bloom, "Bloom"},
    {RenderProfileLabel::godRays, "God rays"},
    {RenderProfileLabel::volumeMarch, "Volume march"},
    {RenderProfileLabel::motionBlur, "Motion blur"},
    {RenderProfileLabel::soften, "Soften"},
    {RenderProfileLabel::hdrResolve, "HDR resolve & film grade"},
    {RenderProfileLabel::debugOverlay, "Debug overlay"},
    {RenderProfileLabel::immersiveStitch, "Immersive stitch"},
    {RenderProfileLabel::metalGPU, "Metal GPU"},
    {RenderProfileLabel::otherGPU, "Other GPU work"},
};

}  // namespace

std::optional<RenderProfileNodeKind> renderProfileNodeKindFromRaw(uint8_t raw) {
    if (raw > static_cast<uint8_t>(RenderProfileNodeKind::gpuCommandBuffer)) return std::nullopt;
    return static_cast<RenderProfileNodeKind>(raw);
}

std::string_view title(RenderProfileLabel label) { return titles[static_cast<size_t>(label)].second; }

std::optional<RenderProfileLabel> renderProfileLabelFromTitle(std::string_view text) {
    for (const auto& [label, labelTitle] : titles)
        if (labelTitle == text) return label;
    return std::nullopt;
}

}  // namespace quillora
