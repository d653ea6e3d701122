#pragma once

#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "model/chain/SlotBankChip.h"
#include "model/chain/SlotBankChipMark.h"
#include "model/chain/SlotBankLabels.h"
#include "model/chain/SlotEasing.h"
#include "model/chain/SlotSwitchControls.h"
#include "platform/uuid/UUID.h"

namespace quillora {

class AutoPlayer;

// A bank of slots as the slot-bank strip, its menus and the auto-player see it, whatever the
// slots hold. Main thread.
template <class Slot>
class SlotBank : public SlotSwitchControls {
public:
    virtual std::vector<SlotBankChip<Slot>> chips() const = 0;
    virtual std::optional<UUID> activeSlotID() const = 0;
    virtual const std::shared_ptr<AutoPlayer>& autoPlayer() const = 0;
    virtual SlotBankLabels labels() const = 0;
    // The curves of the bank's easing menu, in menu order.
    virtual std::vector<SlotEasing> easingOptions() const = 0;
    virtual void setEasing(SlotEasing easing) = 0;
    virtual void selectNext() = 0;
    virtual void selectPrevious() = 0;
    virtual void selectRandom() = 0;
    // The chip that carries a badge, and which; none by default.
    virtual std::optional<std::pair<UUID, SlotBankChipMark>> chipMark() const { return std::nullopt; }

protected:
    ~SlotBank() = default;
};

}  // namespace quillora
