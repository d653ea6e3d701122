#include "platform/isf/ISFTrialRender.h"

#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/gpu/ContextFamily.h"
#include "platform/gpu/GLScene.h"
#include "platform/isf/ISFGLScene.h"

namespace quillora::isf {

struct ISFTrialRender::Shared {
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    Outcome outcome;
    std::thread worker;
};

std::shared_ptr<ISFTrialRender> ISFTrialRender::start(std::function<void(ISFGLScene&)> load,
                                                      gpu::ImageBuffer::Size size,
                                                      std::shared_ptr<gpu::GLContext> sharedContext,
                                                      gpu::GLPixelFormat pixelFormat, std::vector<double> renderTimes) {
    std::shared_ptr<ISFTrialRender> trial(new ISFTrialRender());
    auto shared = std::make_shared<Shared>();
    trial->shared_ = shared;
    // The worker holds the shared state itself: it may outlive the trial when it hangs.
    shared->worker = std::thread([shared, load = std::move(load), size, sharedContext, pixelFormat,
                                  renderTimes = std::move(renderTimes)]() mutable {
        Outcome outcome;
        auto scene = std::make_shared<ISFGLScene>(std::move(sharedContext), std::move(pixelFormat));
        if (!gpu::ContextFamily::ensureCurrent()) {
            outcome.status = Status::Failed;
            outcome.errDict["fragErrLog"] = "no GL context: " + gpu::ContextFamily::errorDescription();
        } else {
            if (load) load(*scene);
            if (scene->programReady()) {
                int flushMode = scene->flushMode();
                scene->setFlushMode(ISFGLScene::flushModeFinish);
                bool rendered = true;
                for (double time : renderTimes) {
                    auto frame = scene->allocAndRenderToBufferSized(size, false, time);
                    rendered = rendered && frame && scene->errDict().count("renderErrLog") == 0;
                    if (frame) outcome.frames.push_back(std::move(frame));
                }
                scene->setFlushMode(flushMode);
                outcome.status = rendered ? Status::Ready : Status::Failed;
            } else {
                outcome.status = Status::Failed;
            }
            outcome.errDict = scene->errDict();
            outcome.scene = scene;
        }
        std::lock_guard lock(shared->mutex);
        shared->outcome = std::move(outcome);
        shared->done = true;
        shared->finished.notify_all();
    });
    return trial;
}

std::shared_ptr<ISFTrialRender> ISFTrialRender::startFile(const std::filesystem::path& path,
                                                          gpu::ImageBuffer::Size size) {
    return start([path](ISFGLScene& scene) { scene.useFile(path); }, size, gpu::ContextFamily::root(),
                 gpu::GLScene::defaultPixelFormat().value_or(gpu::GLPixelFormat{}));
}

ISFTrialRender::~ISFTrialRender() {
    std::unique_lock lock(shared_->mutex);
    if (shared_->done) {
        lock.unlock();
        if (shared_->worker.joinable()) shared_->worker.join();
    } else if (shared_->worker.joinable()) {
        shared_->worker.detach();
    }
}

ISFTrialRender::Outcome ISFTrialRender::wait(std::chrono::milliseconds timeout) {
    std::unique_lock lock(shared_->mutex);
    if (!shared_->finished.wait_for(lock, timeout, [&] { return shared_->done; })) {
        Outcome outcome;
        outcome.status = Status::TimedOut;
        outcome.errDict["timeoutErrLog"] =
            "the shader did not compile and render its first frame within " + std::to_string(timeout.count()) + " ms";
        outcome.errDict["fragErrLog"] = outcome.errDict["timeoutErrLog"];
        return outcome;
    }
    return shared_->outcome;
}

ISFTrialRender::Outcome ISFTrialRender::runFile(const std::filesystem::path& path, gpu::ImageBuffer::Size size,
                                                std::chrono::milliseconds deadline) {
    return startFile(path, size)->wait(deadline);
}

}  // namespace quillora::isf
