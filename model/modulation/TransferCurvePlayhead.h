#pragma once

#include <memory>

#include "platform/observe/ObservableObject.h"
#include "platform/observe/Published.h"

namespace quillora {

// Where the current input lies on a value's transfer curve, for the curve editor. The render
// thread pushes; the editor observes `input` on the main thread.
class TransferCurvePlayhead : public ObservableObject, public std::enable_shared_from_this<TransferCurvePlayhead> {
public:
    Published<double> input{0, this};

    // Render thread: at most every 1/30 s of media time, posts the assignment of `input` to the
    // main queue (which skips an equal value).
    void push(double x);

private:
    double lastPushTime_ = 0;
};

}  // namespace quillora
