#pragma once

#include <functional>

namespace quillora {

// One process-wide timer thread that runs short posting closures at their due time. The
// closures only hand work to a queue; they must not do the work themselves.
struct DelayedWork {
    static void schedule(double seconds, std::function<void()> post);
};

}  // namespace quillora
