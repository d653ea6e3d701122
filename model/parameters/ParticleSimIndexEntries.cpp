#include "model/parameters/ParticleSimIndexEntries.h"

#include "model/parameters/IndexRows.h"

namespace quillora {
namespace {

using S = ParticleSimIndexEntries::Simulation;
using F = ParticleSimIndexEntries::ForceGenerator;

constexpr IndexRow<S> simulationRows[] = {
    IndexRow<S>::number(" \u2192 Spring", &S::springStrength),
    IndexRow<S>::number(" \u2192 Damping", &S::damping),
    IndexRow<S>::number(" \u2192 Friction", &S::friction),
    IndexRow<S>::number(" \u2192 Bounds Width", &S::boundingBoxWidth),
    IndexRow<S>::number(" \u2192 Bounds Height", &S::boundingBoxHeight),
    IndexRow<S>::number(" \u2192 Bounds Bounce", &S::boundingBoxBounce),
    IndexRow<S>::number(" \u2192 Displacement", &S::displacementStrength),
    IndexRow<S>::flag(" \u2192 Lifetime On", &S::lifetimeEnabled),
    IndexRow<S>::number(" \u2192 Lifetime", &S::lifetime),
    IndexRow<S>::number(" \u2192 Lifetime Variance", &S::lifetimeVariance),
    IndexRow<S>::number(" \u2192 Lifetime Fade In", &S::lifetimeFadeIn),
    IndexRow<S>::number(" \u2192 Lifetime Fade Out", &S::lifetimeFadeOut),
    IndexRow<S>::number(" \u2192 Respawn Jitter", &S::respawnJitter),
    IndexRow<S>::flag(" \u2192 Burst", &S::burst),
    IndexRow<S>::flag(" \u2192 Burst Trigger", &S::burstTrigger),
    IndexRow<S>::number(" \u2192 Emitter Mix", &S::emitterMix),
    IndexRow<S>::number(" \u2192 Emitter X", &S::emitterPosX),
    IndexRow<S>::number(" \u2192 Emitter Y", &S::emitterPosY),
    IndexRow<S>::number(" \u2192 Emitter Z", &S::emitterPosZ),
    IndexRow<S>::number(" \u2192 Emitter Width", &S::emitterWidth),
    IndexRow<S>::number(" \u2192 Emitter Height", &S::emitterHeight),
    IndexRow<S>::number(" \u2192 Emitter Depth", &S::emitterDepth),
    IndexRow<S>::number(" \u2192 Emitter Rot X", &S::emitterRotX),
    IndexRow<S>::number(" \u2192 Emitter Rot Y", &S::emitterRotY),
    IndexRow<S>::number(" \u2192 Emitter Rot Z", &S::emitterRotZ),
    IndexRow<S>::flag(" \u2192 Reset", &S::resetTrigger),
    IndexRow<S>::flag(" \u2192 Collider On", &S::colliderEnabled),
    IndexRow<S>::number(" \u2192 Collider Bounce", &S::colliderBounce),
    IndexRow<S>::number(" \u2192 Collider Slide", &S::colliderSlide),
    IndexRow<S>::number(" \u2192 Collider Thickness", &S::colliderThickness),
    IndexRow<S>::flag(" \u2192 Collider Keep Inside", &S::colliderKeepInside),
    IndexRow<S>::number(" \u2192 Dye Fade", &S::dyeFade),
    IndexRow<S>::number(" \u2192 Birth Dye", &S::birthDye),
    IndexRow<S>::number(" \u2192 Birth Dye Color", &S::birthDyeColor),
};

constexpr IndexRow<F> forceRows[] = {
    IndexRow<F>::number(" \u2192 Strength", &F::strength),
    IndexRow<F>::number(" \u2192 X", &F::posX),
    IndexRow<F>::number(" \u2192 Y", &F::posY),
    IndexRow<F>::number(" \u2192 Z", &F::posZ),
    IndexRow<F>::number(" \u2192 Radius", &F::radius),
    IndexRow<F>::number(" \u2192 Height", &F::radiusY),
    IndexRow<F>::number(" \u2192 Depth", &F::radiusZ),
    IndexRow<F>::number(" \u2192 Direction X", &F::directionX),
    IndexRow<F>::number(" \u2192 Direction Y", &F::directionY),
    IndexRow<F>::number(" \u2192 Direction Z", &F::directionZ),
    IndexRow<F>::number(" \u2192 Wind Angle", &F::windAngle),
    IndexRow<F>::number(" \u2192 Wind Turbulence", &F::windTurbulence),
    IndexRow<F>::number(" \u2192 Wind Gust Speed", &F::windGustSpeed),
    IndexRow<F>::number(" \u2192 Wind Gustiness", &F::windGustiness),
    IndexRow<F>::number(" \u2192 Wind Dye", &F::windDyeAmount),
    IndexRow<F>::number(" \u2192 Decay", &F::decay),
    IndexRow<F>::number(" \u2192 Spin X", &F::spinX),
    IndexRow<F>::number(" \u2192 Spin Y", &F::spinY),
    IndexRow<F>::number(" \u2192 Spin Z", &F::spinZ),
    IndexRow<F>::number(" \u2192 Vortex Pull", &F::vortexPull),
    IndexRow<F>::number(" \u2192 Lift", &F::lift),
    IndexRow<F>::number(" \u2192 Noise Scale", &F::noiseScale),
    IndexRow<F>::number(" \u2192 Noise Speed", &F::noiseTimeScale),
    IndexRow<F>::number(" \u2192 Noise Octaves", &F::noiseOctaves),
    IndexRow<F>::number(" \u2192 Noise Roughness", &F::noiseRoughness),
    IndexRow<F>::number(" \u2192 Noise Exponent", &F::noiseExponent),
    IndexRow<F>::number(" \u2192 Noise Seed", &F::noiseSeed),
    IndexRow<F>::number(" \u2192 Attract / Repel", &F::attractRepel),
    IndexRow<F>::number(" \u2192 Motion Smoothing", &F::opticalFlowSmoothing),
    IndexRow<F>::number(" \u2192 Light Intensity", &F::lightIntensity),
    IndexRow<F>::number(" \u2192 Light Radius", &F::lightRadius),
    IndexRow<F>::number(" \u2192 Light Bulb Size", &F::lightBulbSize),
};

}  // namespace

std::vector<ParameterIndexEntry> ParticleSimIndexEntries::simulationEntries(const Simulation& simulation,
                                                                            const std::string& prefix) {
    std::vector<ParameterIndexEntry> list;
    appendRows<S>(list, simulation, simulationRows, prefix);
    if (simulation.forcesOwnedByOperator) return list;
    for (size_t i = 0; i < simulation.forceGenerators.size(); ++i)
        appendEntries(list, forceGeneratorEntries(simulation.forceGenerators[i],
                                                  numberedPath(prefix, " \u2192 Generator ", i + 1)));
    return list;
}

std::vector<ParameterIndexEntry> ParticleSimIndexEntries::forceGeneratorEntries(const ForceGenerator& force,
                                                                                const std::string& prefix) {
    std::vector<ParameterIndexEntry> list;
    list.reserve(32);
    appendRows<F>(list, force, forceRows, prefix);
    return list;
}

IndexLayout<ParticleSimIndexEntries::Simulation> ParticleSimIndexEntries::simulationLayout() {
    return {simulationRows, {}};
}

IndexLayout<ParticleSimIndexEntries::ForceGenerator> ParticleSimIndexEntries::forceGeneratorLayout() {
    return {forceRows, {}};
}

}  // namespace quillora
