#pragma once

#include <functional>

namespace quillora {

// The main thread's queue. The application installs an executor that posts into its event
// loop; without one (tests, tools) work waits in a queue until the main thread drains it.
class MainQueue {
public:
    using Executor = std::function<void(std::function<void()>)>;

    static void async(std::function<void()> work);
    static void after(double seconds, std::function<void()> work);

    // Installs the event loop's executor; work already waiting is handed to it in order.
    static void setExecutor(Executor executor);

    // Runs waiting work (and work posted meanwhile) on the calling thread; returns how many ran.
    static int drain();
    // Drains until the predicate holds or the timeout passes; waits for posts in between.
    static bool runUntil(const std::function<bool()>& done, double timeoutSeconds);

    // The thread that started the program.
    static bool isMainThread();
};

}  // namespace quillora
