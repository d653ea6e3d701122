#include "model/parameters/Legacy3DEnvironmentIndexEntries.h"

#include "model/parameters/IndexRows.h"
#include "model/parameters/ParameterIndexable.h"

namespace quillora {
namespace {

using E = Legacy3DEnvironmentIndexEntries::Environment;
using L = Legacy3DEnvironmentIndexEntries::Light;

constexpr IndexRow<E> environmentRows[] = {
    IndexRow<E>::number(" \u2192 Ambient Light", &E::ambientLight),
    IndexRow<E>::number(" \u2192 Glow Intensity", &E::glowIntensity),
    IndexRow<E>::number(" \u2192 Glow Falloff", &E::glowFalloff),
    IndexRow<E>::number(" \u2192 AO Intensity", &E::aoIntensity),
    IndexRow<E>::number(" \u2192 AO Radius", &E::aoRadius),
    IndexRow<E>::number(" \u2192 Fog Density", &E::fogDensity),
    IndexRow<E>::number(" \u2192 Fog Start", &E::fogStart),
    IndexRow<E>::number(" \u2192 DOF Focal Distance", &E::dofFocalDistance),
    IndexRow<E>::number(" \u2192 DOF Aperture", &E::dofAperture),
    IndexRow<E>::number(" \u2192 DOF Max Blur", &E::dofMaxCoC),
    IndexRow<E>::number(" \u2192 God Rays Intensity", &E::godRayIntensity),
    IndexRow<E>::number(" \u2192 God Rays Decay", &E::godRayDecay),
    IndexRow<E>::number(" \u2192 God Rays Spread", &E::godRaySpread),
    IndexRow<E>::number(" \u2192 God Rays Noise", &E::godRayNoise),
    IndexRow<E>::number(" \u2192 God Rays Noise Speed", &E::godRayNoiseSpeed),
    IndexRow<E>::number(" \u2192 God Rays Height", &E::godRayHeight),
    IndexRow<E>::number(" \u2192 God Rays Chromatic Absorption", &E::godRayChromaticAbs),
    IndexRow<E>::number(" \u2192 God Rays Anisotropy", &E::godRayAnisotropy),
    IndexRow<E>::number(" \u2192 God Rays Denoise", &E::godRayDenoise),
    IndexRow<E>::number(" \u2192 Film Exposure", &E::filmExposure),
    IndexRow<E>::number(" \u2192 Film Vignette", &E::filmVignette),
    IndexRow<E>::number(" \u2192 Film Grain", &E::filmGrain),
    IndexRow<E>::number(" \u2192 Bloom Anamorphic", &E::bloomAnamorphic),
    IndexRow<E>::number(" \u2192 Soften", &E::soften),
    IndexRow<E>::number(" \u2192 Vibrancy", &E::vibrancy),
    IndexRow<E>::number(" \u2192 Contrast", &E::contrast),
    IndexRow<E>::number(" \u2192 Scene Bound", &E::sceneBoundRadius),
    IndexRow<E>::number(" \u2192 Floor Y", &E::floorY),
    IndexRow<E>::number(" \u2192 Floor Roughness", &E::floorRoughness),
    IndexRow<E>::number(" \u2192 Floor Metallic", &E::floorMetallic),
    IndexRow<E>::number(" \u2192 Floor Reflect", &E::floorReflect),
    IndexRow<E>::number(" \u2192 Backdrop Z", &E::backdropZ),
    IndexRow<E>::number(" \u2192 Backdrop Roughness", &E::backdropRoughness),
    IndexRow<E>::number(" \u2192 Backdrop Metallic", &E::backdropMetallic),
    IndexRow<E>::number(" \u2192 Backdrop Reflect", &E::backdropReflect),
    IndexRow<E>::number(" \u2192 Render Scale", &E::renderScale),
    IndexRow<E>::number(" \u2192 SDF Quality", &E::marchSteps),
    IndexRow<E>::number(" \u2192 PC Shadow Intensity", &E::pcShadowIntensity),
    IndexRow<E>::number(" \u2192 PC Shadow Quality", &E::pcShadowQuality),
    IndexRow<E>::number(" \u2192 PC Shadow Black Point", &E::pcShadowBlackPoint),
    IndexRow<E>::number(" \u2192 PC Shadow Softness", &E::pcShadowSoftness),
};

constexpr ColorRow<E> environmentColors[] = {
    {" \u2192 Glow Color", &E::glowColor},
    {" \u2192 Fog Color", &E::fogColor},
    {" \u2192 Floor Color", &E::floorColor},
    {" \u2192 Backdrop Color", &E::backdropColor},
};

constexpr IndexRow<L> lightRows[] = {
    IndexRow<L>::number(" \u2192 Intensity", &L::intensity),
    IndexRow<L>::number(" \u2192 X", &L::posX),
    IndexRow<L>::number(" \u2192 Y", &L::posY),
    IndexRow<L>::number(" \u2192 Z", &L::posZ),
    IndexRow<L>::number(" \u2192 Radius", &L::radius),
    IndexRow<L>::number(" \u2192 Sphere Size", &L::sphereSize),
    IndexRow<L>::number(" \u2192 Bulb Ambiance", &L::bulbAmbiance),
    IndexRow<L>::number(" \u2192 Bulb Flare", &L::bulbFlare),
    IndexRow<L>::number(" \u2192 Spot Angle", &L::spotAngle),
    IndexRow<L>::number(" \u2192 Spot Softness", &L::spotSoftness),
    IndexRow<L>::number(" \u2192 Spot Dir X", &L::spotDirX),
    IndexRow<L>::number(" \u2192 Spot Dir Y", &L::spotDirY),
    IndexRow<L>::number(" \u2192 Spot Dir Z", &L::spotDirZ),
};

constexpr ColorRow<L> lightColors[] = {{" \u2192 Color", &L::color}};

}  // namespace

std::vector<ParameterIndexEntry> Legacy3DEnvironmentIndexEntries::environmentEntries(const Environment& environment,
                                                                                     const std::string& prefix) {
    std::vector<ParameterIndexEntry> list;
    appendRows<E>(list, environment, environmentRows, prefix);
    appendColorRows<E>(list, environment, environmentColors, prefix);
    for (size_t i = 0; i < environment.lights.size(); ++i)
        appendEntries(list, lightEntries(environment.lights[i], numberedPath(prefix, " \u2192 Light ", i + 1)));
    return list;
}

std::vector<ParameterIndexEntry> Legacy3DEnvironmentIndexEntries::lightEntries(const Light& light,
                                                                               const std::string& prefix) {
    std::vector<ParameterIndexEntry> list;
    appendRows<L>(list, light, lightRows, prefix);
    appendColorRows<L>(list, light, lightColors, prefix);
    if (light.soundLayer) appendEntries(list, light.soundLayer->parameterIndexEntries(prefix + " \u2192 Sound"));
    return list;
}

IndexLayout<Legacy3DEnvironmentIndexEntries::Environment> Legacy3DEnvironmentIndexEntries::environmentLayout() {
    return {environmentRows, environmentColors};
}

IndexLayout<Legacy3DEnvironmentIndexEntries::Light> Legacy3DEnvironmentIndexEntries::lightLayout() {
    return {lightRows, lightColors};
}

}  // namespace quillora
