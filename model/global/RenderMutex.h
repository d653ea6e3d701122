#pragma once

#include <cstdint>
#include <functional>
#include <mutex>

namespace quillora {

class SerialQueue;

// The one lock the render thread holds for a whole frame. Render-side copies of model state
// (fields named cached… or _render…) are written only through renderMutexWrite.
std::mutex& renderMutex();

// True while the calling thread is running the consumers of a frame with renderMutex held.
bool isInRenderPass();

// Called by the frame's thread right after taking renderMutex and right before releasing it.
void beginRenderPass();
void endRenderPass();

// Applies a write to render-side state:
// - on the frame's own thread inside a frame: at once (the frame already holds the lock);
// - on the main thread: posted to "com.quillora.renderMutexWrites", so the main thread never
//   waits for a frame; posted writes apply in order, between frames;
// - on any other thread: under renderMutex.
void renderMutexWrite(std::function<void()> write);

// The process-wide queues shared by the render and audio paths.
SerialQueue& renderQueue();             // "com.tidewellforge.renderQueue"
SerialQueue& dspQueue();                // "com.tidewellforge.dspQueue"
SerialQueue& renderMutexWriteQueue();   // "com.quillora.renderMutexWrites"

// Tests replace the uptime clock that measures how long a posted write waited (null restores it).
void setRenderWriteUptimeSourceForTesting(uint64_t (*source)());

}  // namespace quillora
