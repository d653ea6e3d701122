// Render-loop pacing: 600 frames at 60 fps with a cheap callback; prints how late each turn
// started against its ideal deadline (p50, p99, max). Aim: p99 at most 1 ms on an idle machine.
#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <vector>

#include "platform/clock/HostClock.h"
#include "render/loop/HighPriorityRenderLoop.h"

using namespace quillora;

int main() {
    constexpr int frames = 600;
    constexpr double interval = 1.0 / 60;
    std::vector<uint64_t> starts;
    starts.reserve(frames);
    std::mutex mutex;
    std::condition_variable done;
    std::shared_ptr<HighPriorityRenderLoop> loop;
    loop = HighPriorityRenderLoop::make(interval, [&] {
        std::lock_guard guard(mutex);
        starts.push_back(HostClock::nowTicks());
        if (starts.size() == frames) {
            loop->setRunning(false);
            done.notify_all();
        }
    });
    loop->start();
    {
        std::unique_lock guard(mutex);
        done.wait(guard, [&] { return starts.size() >= frames; });
    }
    loop->waitUntilFinished(5);

    const auto intervalTicks = static_cast<uint64_t>(interval * 1e9);
    std::vector<double> lateness;
    for (size_t i = 0; i < starts.size(); ++i) {
        uint64_t ideal = starts[0] + i * intervalTicks;
        lateness.push_back(starts[i] > ideal ? static_cast<double>(starts[i] - ideal) / 1e6 : 0.0);
    }
    std::sort(lateness.begin(), lateness.end());
    auto percentile = [&](double p) { return lateness[static_cast<size_t>(p * (lateness.size() - 1))]; };
    double mean = static_cast<double>(starts.back() - starts.front()) / 1e6 / (frames - 1);
    std::printf("render loop: %d frames at 60 fps, mean interval %.3f ms (ideal %.3f ms)\n", frames, mean,
                interval * 1000);
    std::printf("lateness: p50 %.3f ms, p99 %.3f ms, max %.3f ms (aim: p99 <= 1 ms)\n", percentile(0.5),
                percentile(0.99), lateness.back());
    return 0;
}
