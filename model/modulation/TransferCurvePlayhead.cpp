#include "model/modulation/TransferCurvePlayhead.h"

#include "platform/clock/RenderClock.h"
#include "platform/dispatch/MainQueue.h"

namespace quillora {

void TransferCurvePlayhead::push(double x) {
    double now = RenderClock::now();
    if (now - lastPushTime_ < 1.0 / 30.0) return;
    lastPushTime_ = now;
    MainQueue::async([weak = weak_from_this(), x] {
        auto self = weak.lock();
        if (self && self->input.get() != x) self->input = x;
    });
}

}  // namespace quillora
