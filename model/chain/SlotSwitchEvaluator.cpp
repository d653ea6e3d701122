#include "model/chain/SlotSwitchEvaluator.h"

#include <algorithm>
#include <cmath>

#include "model/chain/SlotSwitchControls.h"
#include "model/values/BoolValue.h"
#include "model/values/FloatValue.h"

namespace quillora {
namespace {

bool risingEdge(BoolValue* trigger, bool& lastState, Project* project, Track* track) {
    if (!trigger) return false;
    trigger->updateForFrame(track, project);
    bool value = trigger->cachedRenderValue();
    bool rose = value && !lastState;
    lastState = value;
    return rose;
}

}  // namespace

std::optional<SlotSwitchRequest> SlotSwitchEvaluator::evaluateTriggers(const SlotSwitchControls& controls,
                                                                       Project* project, Track* track) {
    bool next = risingEdge(controls.nextTrigger().get(), lastNextState, project, track);
    bool previous = risingEdge(controls.prevTrigger().get(), lastPrevState, project, track);
    bool random = risingEdge(controls.randomTrigger().get(), lastRandomState, project, track);
    if (random) return SlotSwitchRequest::random();
    if (previous) return SlotSwitchRequest::previous();
    if (next) return SlotSwitchRequest::next();
    return std::nullopt;
}

std::optional<int64_t> SlotSwitchEvaluator::evaluateSelectBand(int64_t slotCount, FloatValue& select,
                                                               Project* project, Track* track) {
    select.updateForFrame(track, project, nullptr);
    if (!select.isMappedOnRenderThread() || slotCount <= 0) {
        lastSelectBand = -1;
        return std::nullopt;
    }
    float rendered = select.renderedValue();
    // A value that is not a number asks for nothing and leaves the band as it was.
    if (std::isnan(rendered)) return std::nullopt;
    float value = std::clamp(rendered, 0.0f, 1.0f);
    auto band = std::min<int64_t>(slotCount, static_cast<int64_t>(static_cast<float>(slotCount + 1) * value));
    if (band == lastSelectBand) return std::nullopt;
    lastSelectBand = band;
    if (band == 0) return std::nullopt;
    return band - 1;
}

}  // namespace quillora
