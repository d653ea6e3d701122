#pragma once

#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>

namespace quillora::gpu {

class ImageBuffer;

// Asynchronous GL-to-CPU read-back through pixel-pack buffers: a read-back is started on the GPU
// and collected later, without stalling the thread that started it. Uses the current family
// context (ContextFamily::ensureCurrent). One user at a time.
class PixelStreamer {
public:
    PixelStreamer();
    ~PixelStreamer();
    PixelStreamer(const PixelStreamer&) = delete;
    PixelStreamer& operator=(const PixelStreamer&) = delete;

    // Starts reading the whole buffer back (after waiting on its producer's fence). False when it
    // cannot start (no buffer, no GL). At most maxInFlight read-backs are kept; starting another
    // drops the oldest.
    bool setNextBufferForStream(const std::shared_ptr<ImageBuffer>& buffer);
    // Takes the oldest read-back in flight, waits for the GPU to finish it, and copies it into
    // memory of width x height pixels, 4 bytes each in B, G, R, A order, in GL row order (bottom
    // row first). False, leaving the memory untouched, when nothing is in flight, the GPU does not
    // finish in time, or the size differs from the read-back's (which is then dropped).
    bool copyFromStreamToRawData(void* destination, int width, int height);
    // Drops every read-back in flight.
    void clearStream();

    std::size_t pendingCount() const;
    static constexpr std::size_t maxInFlight = 3;

private:
    struct Readback;
    std::unique_ptr<Readback> takeOldest();

    mutable std::mutex mutex_;
    std::deque<std::unique_ptr<Readback>> inFlight_;
    std::unique_ptr<Readback> spare_;  // a finished read-back whose pack buffer is reused
};

}  // namespace quillora::gpu
