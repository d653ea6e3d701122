#pragma once

#include <cstdint>
#include <optional>

#include "model/chain/SlotSwitchRequest.h"

namespace quillora {

class FloatValue;
class Project;
class SlotSwitchControls;
class Track;

// Turns a bank's trigger parameters and select input into switch requests, once per frame, by
// their rising edges and band changes. One per bank; render thread only, inside the frame.
class SlotSwitchEvaluator {
public:
    bool lastNextState = false;
    bool lastPrevState = false;
    bool lastRandomState = false;
    // The band of the select input at its last change; −1 for none.
    int64_t lastSelectBand = -1;

    // Updates all three triggers for the frame and records their states; of the edges that
    // rose, random wins over previous, which wins over next.
    std::optional<SlotSwitchRequest> evaluateTriggers(const SlotSwitchControls& controls, Project* project,
                                                      Track* track = nullptr);
    // The select input cut into slotCount + 1 bands, the lowest selecting nothing: the slot
    // position of a newly entered band. An unmapped input or an empty bank resets the band.
    std::optional<int64_t> evaluateSelectBand(int64_t slotCount, FloatValue& select, Project* project,
                                              Track* track = nullptr);
};

}  // namespace quillora
