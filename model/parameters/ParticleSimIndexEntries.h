#pragma once

#include <memory>
#include <string>
#include <vector>

#include "model/parameters/IndexRows.h"
#include "model/parameters/ParameterIndexEntry.h"

namespace quillora {

// The index entries of a particle simulation's settings (with its emitter and collider) and of
// one force of a fluid or particle simulation. The fields name what the index reads of those
// objects (points/, render/fluid): each fills them from its members.
class ParticleSimIndexEntries {
public:
    struct ForceGenerator {
        std::shared_ptr<FloatValue> strength, posX, posY, posZ, radius, radiusY, radiusZ, directionX, directionY,
            directionZ, windAngle, windTurbulence, windGustSpeed, windGustiness, windDyeAmount, decay, spinX, spinY,
            spinZ, vortexPull, lift, noiseScale, noiseTimeScale, noiseOctaves, noiseRoughness, noiseExponent, noiseSeed,
            attractRepel, opticalFlowSmoothing, lightIntensity, lightRadius, lightBulbSize;
    };
    struct Simulation {
        std::shared_ptr<FloatValue> springStrength, damping, friction, boundingBoxWidth, boundingBoxHeight,
            boundingBoxBounce, displacementStrength, lifetime, lifetimeVariance, lifetimeFadeIn, lifetimeFadeOut,
            respawnJitter, dyeFade, birthDye, birthDyeColor;
        std::shared_ptr<BoolValue> lifetimeEnabled, burst, burstTrigger, resetTrigger;
        // The emitter's mix, position, size and rotation.
        std::shared_ptr<FloatValue> emitterMix, emitterPosX, emitterPosY, emitterPosZ, emitterWidth, emitterHeight,
            emitterDepth, emitterRotX, emitterRotY, emitterRotZ;
        // The collider's switches and values.
        std::shared_ptr<BoolValue> colliderEnabled, colliderKeepInside;
        std::shared_ptr<FloatValue> colliderBounce, colliderSlide, colliderThickness;
        // When set, an operator of the point stack lists the forces instead.
        bool forcesOwnedByOperator = false;
        std::vector<ForceGenerator> forceGenerators;
    };

    // The 34 settings, then each force under " → Generator " + its position from 1 unless an
    // operator owns the forces.
    static std::vector<ParameterIndexEntry> simulationEntries(const Simulation& simulation, const std::string& prefix);
    // The 32 values of one force, every force type alike.
    static std::vector<ParameterIndexEntry> forceGeneratorEntries(const ForceGenerator& force,
                                                                  const std::string& prefix);

    // The labelled members of the fixed lists, in list order.
    static IndexLayout<Simulation> simulationLayout();
    static IndexLayout<ForceGenerator> forceGeneratorLayout();
};

}  // namespace quillora
