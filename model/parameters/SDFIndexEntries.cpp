#include "model/parameters/SDFIndexEntries.h"

#include "model/parameters/IndexRows.h"

namespace quillora {
namespace {

using P = SDFIndexEntries::Primitive;
using R = SDFIndexEntries::Renderer;

constexpr IndexRow<R> rendererRows[] = {
    IndexRow<R>::number(" \u2192 Cam Pos X", &R::camPosX),
    IndexRow<R>::number(" \u2192 Cam Pos Y", &R::camPosY),
    IndexRow<R>::number(" \u2192 Cam Pos Z", &R::camPosZ),
    IndexRow<R>::number(" \u2192 Cam Rot X", &R::camRotX),
    IndexRow<R>::number(" \u2192 Cam Rot Y", &R::camRotY),
    IndexRow<R>::number(" \u2192 FOV", &R::camFOV),
    IndexRow<R>::number(" \u2192 Glow Intensity", &R::glowIntensity),
    IndexRow<R>::number(" \u2192 Glow Falloff", &R::glowFalloff),
    IndexRow<R>::number(" \u2192 AO Intensity", &R::aoIntensity),
    IndexRow<R>::number(" \u2192 AO Radius", &R::aoRadius),
    IndexRow<R>::number(" \u2192 Fog Density", &R::fogDensity),
    IndexRow<R>::number(" \u2192 Fog Start", &R::fogStart),
};

constexpr IndexRow<P> primitiveRows[] = {
    IndexRow<P>::number(" \u2192 Pos X", &P::posX),
    IndexRow<P>::number(" \u2192 Pos Y", &P::posY),
    IndexRow<P>::number(" \u2192 Pos Z", &P::posZ),
    IndexRow<P>::number(" \u2192 Rot X", &P::rotX),
    IndexRow<P>::number(" \u2192 Rot Y", &P::rotY),
    IndexRow<P>::number(" \u2192 Rot Z", &P::rotZ),
    IndexRow<P>::number(" \u2192 Size", &P::size),
    IndexRow<P>::number(" \u2192 Scale X", &P::scaleX),
    IndexRow<P>::number(" \u2192 Scale Y", &P::scaleY),
    IndexRow<P>::number(" \u2192 Scale Z", &P::scaleZ),
    IndexRow<P>::number(" \u2192 Param 1", &P::param1),
    IndexRow<P>::number(" \u2192 Param 2", &P::param2),
    IndexRow<P>::number(" \u2192 Roughness", &P::roughness),
    IndexRow<P>::number(" \u2192 Metallic", &P::metallic),
    IndexRow<P>::number(" \u2192 Emission", &P::emission),
    IndexRow<P>::number(" \u2192 IOR", &P::ior),
    IndexRow<P>::number(" \u2192 Opacity", &P::opacity),
    IndexRow<P>::number(" \u2192 Smooth Blend", &P::smoothBlend),
    IndexRow<P>::number(" \u2192 Repeat X", &P::repeatX),
    IndexRow<P>::number(" \u2192 Repeat Y", &P::repeatY),
    IndexRow<P>::number(" \u2192 Repeat Z", &P::repeatZ),
    IndexRow<P>::number(" \u2192 Twist", &P::twistAmount),
    IndexRow<P>::number(" \u2192 Bend", &P::bendAmount),
    IndexRow<P>::number(" \u2192 Rim Intensity", &P::rimIntensity),
    IndexRow<P>::number(" \u2192 Rim Exponent", &P::rimExponent),
    IndexRow<P>::number(" \u2192 Noise Amplitude", &P::noiseAmplitude),
    IndexRow<P>::number(" \u2192 Noise Frequency", &P::noiseFrequency),
    IndexRow<P>::number(" \u2192 Noise Speed", &P::noiseSpeed),
    IndexRow<P>::number(" \u2192 Noise Octaves", &P::noiseOctaves),
    IndexRow<P>::number(" \u2192 Fold Count", &P::foldCount),
    IndexRow<P>::number(" \u2192 Fold Angle", &P::foldAngle),
    IndexRow<P>::number(" \u2192 Fold Offset", &P::foldOffset),
    IndexRow<P>::number(" \u2192 Onion Thickness", &P::onionThickness),
    IndexRow<P>::number(" \u2192 Onion Layers", &P::onionLayers),
    IndexRow<P>::number(" \u2192 Onion Offset", &P::onionOffset),
    IndexRow<P>::number(" \u2192 Morph Amount", &P::morphAmount),
    IndexRow<P>::number(" \u2192 Fractal Iterations", &P::fractalIterations),
    IndexRow<P>::number(" \u2192 Fractal Power", &P::fractalPower),
    IndexRow<P>::number(" \u2192 Fractal Bailout", &P::fractalBailout),
    IndexRow<P>::number(" \u2192 Gradient Scale", &P::gradientScale),
    IndexRow<P>::number(" \u2192 Gradient Offset", &P::gradientOffset),
    IndexRow<P>::number(" \u2192 Gradient Speed", &P::gradientSpeed),
    IndexRow<P>::number(" \u2192 Texture Blend", &P::texBlend),
    IndexRow<P>::number(" \u2192 Texture Scale", &P::texScale),
    IndexRow<P>::number(" \u2192 Travel Phase", &P::travelPhase),
    IndexRow<P>::number(" \u2192 Mandelbox Inner Radius", &P::mandelboxInnerRadius),
    IndexRow<P>::number(" \u2192 Mandelbox Detail", &P::mandelboxDetail),
    IndexRow<P>::number(" \u2192 Fractal Tunnel Fold", &P::fractalTunnelFold),
    IndexRow<P>::number(" \u2192 Wireframe", &P::wireframeAmount),
    IndexRow<P>::number(" \u2192 Mass", &P::mass),
};

constexpr ColorRow<P> primitiveColors[] = {
    {" \u2192 Color", &P::color},
    {" \u2192 Rim Color", &P::rimColor},
    {" \u2192 Gradient Color", &P::gradientColorB},
};

}  // namespace

std::vector<ParameterIndexEntry> SDFIndexEntries::rendererEntries(const Renderer& renderer, const std::string& prefix) {
    std::vector<ParameterIndexEntry> list;
    appendRows<R>(list, renderer, rendererRows, prefix);
    for (size_t i = 0; i < renderer.primitives.size(); ++i)
        appendEntries(list, primitiveEntries(renderer.primitives[i], numberedPath(prefix, " \u2192 Shape ", i + 1)));
    return list;
}

std::vector<ParameterIndexEntry> SDFIndexEntries::primitiveEntries(const Primitive& primitive,
                                                                   const std::string& prefix) {
    std::vector<ParameterIndexEntry> list;
    list.reserve(59);
    appendRows<P>(list, primitive, primitiveRows, prefix);
    appendColorRows<P>(list, primitive, primitiveColors, prefix);
    return list;
}

IndexLayout<SDFIndexEntries::Renderer> SDFIndexEntries::rendererLayout() { return {rendererRows, {}}; }

IndexLayout<SDFIndexEntries::Primitive> SDFIndexEntries::primitiveLayout() { return {primitiveRows, primitiveColors}; }

}  // namespace quillora
