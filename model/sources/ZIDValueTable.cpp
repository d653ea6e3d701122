#include "model/sources/ZIDValueTable.h"

#include <algorithm>
#include <cmath>

namespace quillora {
namespace {

float unit(double value) {
    if (!std::isfinite(value)) return 0;
    return static_cast<float>(std::clamp(value, 0.0, 1.0));
}

double fraction(double value) { return value - std::floor(value); }

}  // namespace

ZIDValueTable& ZIDValueTable::shared() {
    static auto* table = new ZIDValueTable();  // lives for the process
    return *table;
}

std::optional<ZIDDeckState> ZIDValueTable::deckState(int64_t deck) const {
    if (deck < 0 || deck > 3) return std::nullopt;
    std::lock_guard lock(stateLock_);
    return lockedDecks_[deck];
}

float ZIDValueTable::deckFieldValue(ZIDDeckField field, const ZIDDeckState& state, int64_t deck) const {
    switch (field) {
        case ZIDDeckField::position: return unit(state.normalizedPosition);
        case ZIDDeckField::bpm: return state.bpm > 0 ? unit((state.bpm - 20) / 280) : 0;
        case ZIDDeckField::eqLow: return unit(state.eqLow);
        case ZIDDeckField::eqMid: return unit(state.eqMid);
        case ZIDDeckField::eqHigh: return unit(state.eqHigh);
        case ZIDDeckField::pitch: return unit(state.pitch - 0.5);
        case ZIDDeckField::upfader: {
            if (deck < 0 || deck > 3) return 0;
            std::lock_guard lock(stateLock_);
            return unit(lockedControl_.upfaders[deck]);
        }
        case ZIDDeckField::beatPhase: return unit(fraction(state.beatPosition));
        case ZIDDeckField::barPhase:
            if (state.beat >= 1 && state.beat <= 4)
                return unit((static_cast<double>(state.beat) - 1 + fraction(state.beatPosition)) * 0.25);
            return unit(fraction(state.beatPosition) * 0.25);
        case ZIDDeckField::playing: return state.isPlaying ? 1.0f : 0.0f;
    }
    return 0;
}

float ZIDValueTable::mixerValue(bool activeDeck) const {
    std::lock_guard lock(stateLock_);
    if (activeDeck) return unit(static_cast<double>(lockedControl_.activeDeck) / 3);
    return unit(lockedControl_.crossfader);
}

void ZIDValueTable::setDeckState(int64_t deck, const ZIDDeckState& state) {
    if (deck < 0 || deck > 3) return;
    std::lock_guard lock(stateLock_);
    lockedDecks_[deck] = state;
}

void ZIDValueTable::setControlState(const ZIDControlState& state) {
    std::lock_guard lock(stateLock_);
    lockedControl_ = state;
}

void ZIDValueTable::removeAllForTesting() {
    std::lock_guard lock(stateLock_);
    lockedDecks_ = {};
    lockedControl_ = {};
}

}  // namespace quillora
