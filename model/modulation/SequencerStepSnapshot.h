#pragma once

#include <optional>

#include "model/modulation/TrigCondition.h"
#include "platform/coding/CodingFwd.h"

namespace quillora {

// One step of a sequencer preset.
struct SequencerStepSnapshot {
    float value = 0;
    bool isActive = true;
    std::optional<TrigCondition> condition;

    friend bool operator==(const SequencerStepSnapshot&, const SequencerStepSnapshot&) = default;

    // "value" and "isActive" required; "condition" left out when none.
    static SequencerStepSnapshot decode(const Decoder& decoder);
    void encode(Encoder& encoder) const;
};

}  // namespace quillora
