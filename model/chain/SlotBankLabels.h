#pragma once

#include <string>

namespace quillora {

// The words the slot-bank views use for one kind of bank.
struct SlotBankLabels {
    std::string slotNoun;
    // Name stem of a slot whose name is empty.
    std::string unnamedSlotPrefix;
    std::string activateTitle;
    // Symbol name of the activate command.
    std::string activateIcon;

    friend bool operator==(const SlotBankLabels&, const SlotBankLabels&) = default;
};

}  // namespace quillora
