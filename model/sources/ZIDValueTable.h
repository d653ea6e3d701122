#pragma once

#include <array>
#include <cstdint>
#include <mutex>
#include <optional>

#include "model/sources/ZIDControlState.h"
#include "model/sources/ZIDDeckField.h"
#include "model/sources/ZIDDeckState.h"

namespace quillora {

// The DJ-deck link's latest deck and mixer states: the side that mapped parameters read on the
// render thread. The link's receiver (control/zid) writes them; every access holds the state
// lock for a copy.
class ZIDValueTable {
public:
    static ZIDValueTable& shared();

    // A copy of the deck's state; none for a deck above 3 or one never received.
    std::optional<ZIDDeckState> deckState(int64_t deck) const;
    // The field of a deck as a mapping reads it, 0..1 (0 when not finite).
    float deckFieldValue(ZIDDeckField field, const ZIDDeckState& state, int64_t deck) const;
    // Off: the crossfader; on: the active deck / 3; 0..1, 0 when not finite.
    float mixerValue(bool activeDeck) const;

    // The receiver's writes.
    void setDeckState(int64_t deck, const ZIDDeckState& state);
    void setControlState(const ZIDControlState& state);

    void removeAllForTesting();

private:
    mutable std::mutex stateLock_;
    std::array<std::optional<ZIDDeckState>, 4> lockedDecks_;
    ZIDControlState lockedControl_;
};

}  // namespace quillora
