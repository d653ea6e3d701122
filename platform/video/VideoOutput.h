#pragma once

#include <memory>
#include <string>

namespace quillora {

// A named stream of rendered frames that other programs on this machine can receive (a PipeWire
// video stream where the system has one). Made and fed on the render thread; stop() may come
// from any thread, also while a frame is being published, and later publishes do nothing.
class VideoOutputServer {
public:
    virtual ~VideoOutputServer() = default;
    // A GL texture of the current context, RGBA, width × height pixels.
    virtual void publishFrame(unsigned texture, int width, int height) = 0;
    virtual void stop() = 0;
};

// Makes output servers; the application installs the system's implementation at launch.
class VideoOutputProvider {
public:
    virtual ~VideoOutputProvider() = default;
    virtual bool isAvailable() const = 0;
    // None when the system cannot serve video now; the caller tries again on a later frame.
    virtual std::shared_ptr<VideoOutputServer> makeServer(const std::string& name) = 0;

    // The installed provider; one that reports unavailable until another is installed.
    static std::shared_ptr<VideoOutputProvider> shared();
    // Null puts the unavailable one back.
    static void setShared(std::shared_ptr<VideoOutputProvider> provider);
};

// The network video runtime is a library loaded at run time; this build has none, so its outputs
// and inputs report it unavailable.
struct NDIRuntime {
    static bool isAvailable() { return false; }
    static const char* unavailableReason() { return "unavailable"; }
};

}  // namespace quillora
