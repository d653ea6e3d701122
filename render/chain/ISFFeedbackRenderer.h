#pragma once

#include <memory>
#include <mutex>
#include <unordered_map>

#include "platform/gpu/ImageBuffer.h"

namespace quillora {

class ISFFeedback;
class ISFSceneWrapper;
class OpaqueStoredForm;
class Project;
class RenderSize;
class Track;

// The render half of a track's feedback stage: the live scene decoded once from the stage's
// stored wrapper, kept here beside the model object and touched by the render thread only. The
// frame fed back on the next tick is the stage's own render-side copy.
class ISFFeedbackRenderer {
public:
    using Image = std::shared_ptr<gpu::ImageBuffer>;

    static ISFFeedbackRenderer& shared();

    // Mixes the input with the stage's previous frame by the dry/wet amount; none when there is
    // no input, the amount is not above 0, there is no previous frame or no scene can be made.
    Image render(const std::shared_ptr<ISFFeedback>& feedback, const Image& input, Track* track, Project& project,
                 const RenderSize& size);

    Image previousFrame(const std::shared_ptr<ISFFeedback>& feedback);
    void setPreviousFrame(const std::shared_ptr<ISFFeedback>& feedback, Image frame);

    // The shader "amount" for a dry/wet render value: the value's shader range, snapped to its step.
    static float amount(const ISFFeedback& feedback);

private:
    struct State {
        std::weak_ptr<ISFFeedback> owner;
        std::shared_ptr<ISFSceneWrapper> wrapper;
        // The stored scene the wrapper was read from: a stage that takes another's scene reads again.
        std::shared_ptr<const OpaqueStoredForm> decodedFrom;
    };
    // The stage's state; a stage that is gone leaves its entry, which a new stage at the same
    // address must not inherit.
    State& state(const std::shared_ptr<ISFFeedback>& feedback);

    std::mutex lock_;
    std::unordered_map<const ISFFeedback*, State> states_;
};

}  // namespace quillora
