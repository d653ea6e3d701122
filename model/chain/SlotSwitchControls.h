#pragma once

#include <memory>

#include "model/chain/SlotEasing.h"

namespace quillora {

class BoolValue;

// The inputs that switch a bank of slots: three trigger parameters, whose rising edges ask for
// the next, previous or a random slot, and the curve of the bank's change-overs.
class SlotSwitchControls {
public:
    virtual const std::shared_ptr<BoolValue>& nextTrigger() const = 0;
    virtual const std::shared_ptr<BoolValue>& prevTrigger() const = 0;
    virtual const std::shared_ptr<BoolValue>& randomTrigger() const = 0;
    virtual SlotEasing effectiveEasing() const = 0;

protected:
    ~SlotSwitchControls() = default;
};

}  // namespace quillora
