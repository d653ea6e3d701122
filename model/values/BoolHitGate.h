#pragma once

#include <cstdint>

#include "platform/coding/CodingFwd.h"

namespace quillora {

// The hit gate of a mapped switch: of each run of `every` hits only the one numbered `offset`
// can pass, and it passes with probability `chance`, drawn deterministically.
struct BoolHitGate {
    float chance = 1.0f;
    int64_t every = 1;
    int64_t offset = 0;

    // Passes every hit untouched: chance 1 or more (a chance that is not a number counts as 1)
    // and every below 2.
    bool isOpen() const;

    // Whether hit number n passes, for a seed taken from the switch's identifier. The same seed
    // and number always give the same answer. A chance that is not a number passes no draw.
    static bool passes(int64_t hitNumber, uint64_t seed, int64_t every, int64_t offset, float chance);

    // Keys "chance", "every", "offset", all required.
    static BoolHitGate decode(const Decoder& decoder);
    void encode(Encoder& encoder) const;

    friend bool operator==(const BoolHitGate&, const BoolHitGate&) = default;
};

}  // namespace quillora
