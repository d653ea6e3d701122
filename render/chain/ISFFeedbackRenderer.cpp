#include "render/chain/ISFFeedbackRenderer.h"

#include <cmath>
#include <exception>

#include <nlohmann/json.hpp>

#include "model/project/RenderSize.h"
#include "model/track/ISFFeedback.h"
#include "model/track/OpaqueStoredForm.h"
#include "model/values/FloatValue.h"
#include "platform/coding/JSONCoding.h"
#include "platform/isf/ISFGLScene.h"
#include "platform/log/Log.h"
#include "render/isf/ISFSceneWrapper.h"

namespace quillora {

ISFFeedbackRenderer& ISFFeedbackRenderer::shared() {
    static ISFFeedbackRenderer renderer;
    return renderer;
}

ISFFeedbackRenderer::State& ISFFeedbackRenderer::state(const std::shared_ptr<ISFFeedback>& feedback) {
    auto found = states_.find(feedback.get());
    if (found != states_.end()) {
        if (found->second.owner.lock() == feedback) return found->second;
        states_.erase(found);
    }
    // New stages are rare: drop the entries of stages that are gone while adding one.
    std::erase_if(states_, [](const auto& entry) { return entry.second.owner.expired(); });
    State& made = states_[feedback.get()];
    made.owner = feedback;
    return made;
}

float ISFFeedbackRenderer::amount(const ISFFeedback& feedback) {
    const FloatValue& dryWet = *feedback.dryWet();
    float low = dryWet.isfScaling.min;
    float high = dryWet.isfScaling.max;
    float value = low + (high - low) * dryWet.renderedValue();
    if (dryWet.step && *dryWet.step > 0) value = std::round(value / *dryWet.step) * *dryWet.step;
    return value;
}

ISFFeedbackRenderer::Image ISFFeedbackRenderer::render(const std::shared_ptr<ISFFeedback>& feedback,
                                                       const Image& input, Track* track, Project& project,
                                                       const RenderSize& size) {
    if (!feedback || !input) return nullptr;
    if (!(feedback->dryWet()->renderedValue() > 0)) return nullptr;
    std::shared_ptr<ISFSceneWrapper> wrapper;
    Image previous;
    {
        std::lock_guard guard(lock_);
        previous = feedback->previousFrame();
        if (!previous) return nullptr;
        State& current = state(feedback);
        const auto& stored = feedback->cachedIsfWrapper();
        if (current.decodedFrom != stored) {
            current.decodedFrom = stored;
            current.wrapper.reset();
            try {
                if (stored) current.wrapper = decodeFromJSON<std::shared_ptr<ISFSceneWrapper>>(stored->json());
            } catch (const std::exception& error) {
                logf("[FEEDBACK] the feedback scene cannot be read: %s\n", error.what());
            }
        }
        wrapper = current.wrapper;
    }
    if (!wrapper) return nullptr;
    wrapper->inflate(&project, true);
    if (!wrapper->isf) return nullptr;
    isf::ISFGLScene& scene = *wrapper->isf;
    scene.setBufferForInputImageKey(input, "originalInput");
    scene.setBufferForInputImageKey(previous, "feedbackInput");
    scene.setValueForInputKey(isf::ISFVal::makeFloat(amount(*feedback)), "amount");
    RenderSize::PixelSize pixels = size.size();
    return wrapper->render(&project, track, input, ISFSceneWrapper::noTimeSource, {pixels.width, pixels.height}, true,
                           nullptr, false);
}

ISFFeedbackRenderer::Image ISFFeedbackRenderer::previousFrame(const std::shared_ptr<ISFFeedback>& feedback) {
    if (!feedback) return nullptr;
    return feedback->previousFrame();
}

void ISFFeedbackRenderer::setPreviousFrame(const std::shared_ptr<ISFFeedback>& feedback, Image frame) {
    if (!feedback) return;
    Image released = feedback->setPreviousFrame(std::move(frame));
}

}  // namespace quillora
