#pragma once

#include <cstdint>
#include <string>
#include <variant>

#include "platform/coding/CodingFwd.h"

namespace quillora {

// When an active step of a step sequencer fires: by chance, on the n-th of every m loops, with
// or without the fill switch, after a step that fired or did not, in the first loop after a
// reset, or on the frame that crosses the loop boundary.
struct TrigCondition {
    struct Probability {
        float chance = 1;
    };
    struct Cycle {
        int64_t pass = 1;
        int64_t of = 1;
    };
    struct Fill {};
    struct NotFill {};
    struct Pre {};
    struct NotPre {};
    struct First {};
    struct Last {};
    using Case = std::variant<Probability, Cycle, Fill, NotFill, Pre, NotPre, First, Last>;

    Case value;

    static TrigCondition probability(float chance) { return {Probability{chance}}; }
    static TrigCondition cycle(int64_t pass, int64_t of) { return {Cycle{pass, of}}; }
    static TrigCondition fill() { return {Fill{}}; }
    static TrigCondition notFill() { return {NotFill{}}; }
    static TrigCondition pre() { return {Pre{}}; }
    static TrigCondition notPre() { return {NotPre{}}; }
    static TrigCondition first() { return {First{}}; }
    static TrigCondition last() { return {Last{}}; }

    // The badge of a step: "50%", "2:4", "FILL", "!FILL", "PRE", "!PRE", "1ST", "LAST".
    std::string label() const;
    // The stored "type" text of the case.
    std::string typeTag() const;

    // A chance that is not a number equals nothing.
    friend bool operator==(const TrigCondition& a, const TrigCondition& b);

    // "type" plus "value" for a probability or "pass" and "of" for a cycle.
    static TrigCondition decode(const Decoder& decoder);
    void encode(Encoder& encoder) const;
};

}  // namespace quillora
