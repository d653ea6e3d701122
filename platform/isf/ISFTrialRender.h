#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/gpu/GLPixelFormat.h"
#include "platform/gpu/ImageBuffer.h"

namespace quillora::gpu {
class GLContext;
}

namespace quillora::isf {

class ISFGLScene;

// Compiles a shader from outside and renders its first frame on a worker thread with a context of
// its own, so a shader that never finishes (llvmpipe has no watchdog) stalls only that thread.
// The caller waits with a deadline; after a timeout the worker is left to finish (or hang) on its
// own and is never joined. A scene that comes back ready can be used on any family context.
class ISFTrialRender {
public:
    enum class Status { Running, Ready, Failed, TimedOut };

    struct Outcome {
        Status status = Status::Running;
        // The loaded scene (ready or failed); none while running or after a timeout.
        std::shared_ptr<ISFGLScene> scene;
        std::map<std::string, std::string> errDict;
        // The rendered frames, finished on the GPU, in render order.
        std::vector<std::shared_ptr<gpu::ImageBuffer>> frames;
    };

    // load fills a fresh scene (useFile or useSource, and any inputs); the worker then renders one
    // frame per render time at size and waits for the GPU to finish them.
    static std::shared_ptr<ISFTrialRender> start(std::function<void(ISFGLScene&)> load, gpu::ImageBuffer::Size size,
                                                 std::shared_ptr<gpu::GLContext> sharedContext,
                                                 gpu::GLPixelFormat pixelFormat,
                                                 std::vector<double> renderTimes = {0.0});
    static std::shared_ptr<ISFTrialRender> startFile(const std::filesystem::path& path, gpu::ImageBuffer::Size size);

    ~ISFTrialRender();
    ISFTrialRender(const ISFTrialRender&) = delete;
    ISFTrialRender& operator=(const ISFTrialRender&) = delete;

    // Waits up to timeout for the worker. A worker still running then gives TimedOut, with
    // "timeoutErrLog" in the error dictionary; waiting again later may still see it finish.
    Outcome wait(std::chrono::milliseconds timeout);

    // Start and wait in one call.
    static Outcome runFile(const std::filesystem::path& path, gpu::ImageBuffer::Size size,
                           std::chrono::milliseconds deadline);

private:
    struct Shared;
    ISFTrialRender() = default;
    std::shared_ptr<Shared> shared_;
};

}  // namespace quillora::isf
