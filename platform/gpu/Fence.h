#pragma once

#include <chrono>

namespace quillora::gpu {

// A GL sync object: how work submitted on one context becomes safe to use on another. Move-only;
// the destructor deletes the sync (finding a context itself if none is current).
class Fence {
public:
    enum class WaitResult { Signaled, TimedOut, Failed };

    // Inserts a fence after the commands issued so far on the current context and flushes them,
    // so that other contexts can wait on it. Invalid without a current context.
    static Fence insert();

    Fence() = default;
    ~Fence();
    Fence(Fence&& other) noexcept;
    Fence& operator=(Fence&& other) noexcept;
    Fence(const Fence&) = delete;
    Fence& operator=(const Fence&) = delete;

    bool isValid() const { return sync_ != nullptr; }

    // Makes the current context's later commands wait on the GPU until the fence is reached;
    // the calling thread does not block.
    void waitOnServer() const;
    // Blocks the calling thread until the fence is reached or the timeout passes.
    WaitResult waitOnClient(std::chrono::nanoseconds timeout) const;
    // True when already reached (does not block).
    bool isSignaled() const;

private:
    explicit Fence(void* sync) : sync_(sync) {}
    void release();

    void* sync_ = nullptr;  // GLsync
};

}  // namespace quillora::gpu
