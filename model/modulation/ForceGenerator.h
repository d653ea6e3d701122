#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "model/modulation/ForceGeneratorPreset.h"
#include "platform/coding/CodingFwd.h"
#include "platform/observe/ObservableObject.h"
#include "platform/observe/Published.h"
#include "platform/uuid/UUID.h"

namespace quillora {

class BoolValue;
class Project;
class Track;

// A spring–mass–damper confined to 0..1 that each rising edge of its trigger kicks: a smooth,
// physically shaped envelope from hits. The settings are set on the main thread and copied at
// once into single-word render copies; the render thread steps the simulation every frame.
class ForceGenerator : public ObservableObject {
public:
    static constexpr int trajectoryLength = 120;

    explicit ForceGenerator(std::string name);
    ~ForceGenerator() override;

    UUID id = UUID::random();
    Published<std::string> name;

    float stiffness() const { return stiffness_; }
    void setStiffness(float value);
    float damping() const { return damping_; }
    void setDamping(float value);
    // The published mass keeps what the user set; the simulation uses at least 0.01.
    float mass() const { return mass_; }
    void setMass(float value);
    float gravity() const { return gravity_; }
    void setGravity(float value);
    float impulseStrength() const { return impulseStrength_; }
    void setImpulseStrength(float value);
    float elasticity() const { return elasticity_; }
    void setElasticity(float value);

    // The hit input, always momentary.
    const std::shared_ptr<BoolValue>& trigger() const { return trigger_; }

    // The six settings in table order; the preview is left to the caller.
    void applyPreset(ForceGeneratorPreset preset);
    // Main thread: 120 samples of the response to one hit from rest, 1/60 s apart.
    void updateTrajectory();
    Published<bool> trajectoryNeedsUpdate{true, this};
    Published<std::vector<float>> trajectory{{}, this};

    // Render thread: one simulation step of dt seconds; nothing without a project.
    void step(Track* track, Project* project, float dt);

    // Render side.
    float renderedValue() const { return renderedValue_.load(std::memory_order_relaxed); }
    float position() const { return position_; }
    float velocity() const { return velocity_; }
    float cachedMass() const { return cachedMass_.load(std::memory_order_relaxed); }

    // Lenient: missing settings take their defaults, a missing or unreadable trigger is fresh;
    // a present value of the wrong type fails.
    static std::shared_ptr<ForceGenerator> decode(const Decoder& decoder);
    void encode(Encoder& encoder) const;

private:
    void settingDidSet();

    float stiffness_ = 80;
    float damping_ = 3;
    float mass_ = 1;
    float gravity_ = 0;
    float impulseStrength_ = 1;
    float elasticity_ = 0;
    std::shared_ptr<BoolValue> trigger_;

    // Render side.
    std::atomic<float> cachedStiffness_{80};
    std::atomic<float> cachedDamping_{3};
    std::atomic<float> cachedMass_{1};
    std::atomic<float> cachedGravity_{0};
    std::atomic<float> cachedImpulseStrength_{1};
    std::atomic<float> cachedElasticity_{0};
    float position_ = 0;
    float velocity_ = 0;
    bool previousTriggerValue_ = false;
    std::atomic<float> renderedValue_{0};
};

template <>
struct Coding<ForceGenerator> {
    static std::string typeName() { return "ForceGenerator"; }
    static std::shared_ptr<ForceGenerator> decode(const Decoder& decoder) { return ForceGenerator::decode(decoder); }
    static void encode(Encoder& encoder, const ForceGenerator& generator) { generator.encode(encoder); }
};

}  // namespace quillora
