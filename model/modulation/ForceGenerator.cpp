#include "model/modulation/ForceGenerator.h"

#include <algorithm>

#include "model/values/BoolValue.h"
#include "platform/coding/Codable.h"

namespace quillora {
namespace {

std::shared_ptr<BoolValue> makeTrigger() {
    auto trigger = BoolValue::create(false);
    trigger->isMomentary = true;
    return trigger;
}

// Bounces off a wall with the elasticity's share of the speed, or stops dead.
float wallVelocity(float velocity, float elasticity) { return elasticity > 0 ? -velocity * elasticity : 0.0f; }

}  // namespace

ForceGenerator::ForceGenerator(std::string initialName) : name(std::move(initialName), this), trigger_(makeTrigger()) {
    updateTrajectory();
}

ForceGenerator::~ForceGenerator() = default;

void ForceGenerator::settingDidSet() { trajectoryNeedsUpdate = true; }

void ForceGenerator::setStiffness(float value) {
    objectWillChange.emit();
    stiffness_ = value;
    cachedStiffness_.store(value, std::memory_order_relaxed);
    settingDidSet();
}

void ForceGenerator::setDamping(float value) {
    objectWillChange.emit();
    damping_ = value;
    cachedDamping_.store(value, std::memory_order_relaxed);
    settingDidSet();
}

void ForceGenerator::setMass(float value) {
    objectWillChange.emit();
    mass_ = value;
    cachedMass_.store(std::max(0.01f, value), std::memory_order_relaxed);
    settingDidSet();
}

void ForceGenerator::setGravity(float value) {
    objectWillChange.emit();
    gravity_ = value;
    cachedGravity_.store(value, std::memory_order_relaxed);
    settingDidSet();
}

void ForceGenerator::setImpulseStrength(float value) {
    objectWillChange.emit();
    impulseStrength_ = value;
    cachedImpulseStrength_.store(value, std::memory_order_relaxed);
    settingDidSet();
}

void ForceGenerator::setElasticity(float value) {
    objectWillChange.emit();
    elasticity_ = value;
    cachedElasticity_.store(value, std::memory_order_relaxed);
    settingDidSet();
}

void ForceGenerator::applyPreset(ForceGeneratorPreset preset) {
    ForceGeneratorSettings values = settings(preset);
    setStiffness(values.stiffness);
    setDamping(values.damping);
    setMass(values.mass);
    setGravity(values.gravity);
    setImpulseStrength(values.impulseStrength);
    setElasticity(values.elasticity);
}

void ForceGenerator::updateTrajectory() {
    constexpr float dt = 1.0f / 60.0f;
    float position = 0;
    float velocity = impulseStrength_ * 10;
    float mass = std::max(0.01f, mass_);
    std::vector<float> samples;
    samples.reserve(trajectoryLength);
    for (int i = 0; i < trajectoryLength; ++i) {
        float acceleration = (-damping_ * velocity - stiffness_ * position + gravity_) / mass;
        velocity += acceleration * dt;
        position += velocity * dt;
        position = std::clamp(position, 0.0f, 1.0f);
        if (position <= 0 && velocity < 0) velocity = wallVelocity(velocity, elasticity_);
        if (position >= 1 && velocity > 0) velocity = wallVelocity(velocity, elasticity_);
        samples.push_back(position);
    }
    trajectory = std::move(samples);
    trajectoryNeedsUpdate = false;
}

void ForceGenerator::step(Track* track, Project* project, float dt) {
    if (!project) return;
    trigger_->updateForFrame(track, project);
    bool on = trigger_->cachedRenderValue();
    if (on && !previousTriggerValue_) velocity_ += cachedImpulseStrength_.load(std::memory_order_relaxed) * 10;
    previousTriggerValue_ = on;

    float acceleration = (-cachedDamping_.load(std::memory_order_relaxed) * velocity_ -
                          cachedStiffness_.load(std::memory_order_relaxed) * position_ +
                          cachedGravity_.load(std::memory_order_relaxed)) /
                         cachedMass_.load(std::memory_order_relaxed);
    velocity_ += acceleration * dt;
    position_ += velocity_ * dt;

    float elasticity = cachedElasticity_.load(std::memory_order_relaxed);
    if (position_ <= 0) {
        position_ = 0;
        if (velocity_ < 0) velocity_ = wallVelocity(velocity_, elasticity);
    } else if (position_ >= 1) {
        position_ = 1;
        if (velocity_ > 0) velocity_ = wallVelocity(velocity_, elasticity);
    }
    renderedValue_.store(position_, std::memory_order_relaxed);
}

std::shared_ptr<ForceGenerator> ForceGenerator::decode(const Decoder& decoder) {
    KeyedDecodingContainer container = decoder.container();
    std::optional<UUID> id = container.decodeIfPresent<UUID>("id");
    auto generator = std::make_shared<ForceGenerator>(container.decodeIfPresent<std::string>("name").value_or("Force"));
    if (id) generator->id = *id;
    generator->setStiffness(container.decodeIfPresent<float>("stiffness").value_or(80));
    generator->setDamping(container.decodeIfPresent<float>("damping").value_or(3));
    generator->setMass(container.decodeIfPresent<float>("mass").value_or(1));
    generator->setGravity(container.decodeIfPresent<float>("gravity").value_or(0));
    generator->setImpulseStrength(container.decodeIfPresent<float>("impulseStrength").value_or(1));
    generator->setElasticity(container.decodeIfPresent<float>("elasticity").value_or(0));
    try {
        if (auto trigger = container.decodeIfPresent<std::shared_ptr<BoolValue>>("trigger")) generator->trigger_ = *trigger;
    } catch (const DecodingError&) {
    }
    generator->trigger_->isMomentary = true;
    generator->updateTrajectory();
    return generator;
}

void ForceGenerator::encode(Encoder& encoder) const {
    KeyedEncodingContainer container = encoder.container();
    container.encode("id", id);
    container.encode("name", name.get());
    container.encode("stiffness", stiffness_);
    container.encode("damping", damping_);
    container.encode("mass", mass_);
    container.encode("gravity", gravity_);
    container.encode("impulseStrength", impulseStrength_);
    container.encode("elasticity", elasticity_);
    container.encode("trigger", trigger_);
}

}  // namespace quillora
