#pragma once

#include <cstdint>
#include <memory>

namespace quillora {

// The tick clock the render loop paces itself on. The host clock counts nanoseconds (timebase
// 1/1); tests drive the loop with a clock of their own.
class RenderLoopClock {
public:
    virtual ~RenderLoopClock() = default;
    virtual uint64_t now() = 0;
    // Returns at the absolute deadline (at once when it has passed).
    virtual void sleepUntil(uint64_t deadline) = 0;
    // Ticks to nanoseconds is numerator / denominator.
    virtual uint32_t timebaseNumerator() const { return 1; }
    virtual uint32_t timebaseDenominator() const { return 1; }

    static std::shared_ptr<RenderLoopClock> host();
};

}  // namespace quillora
