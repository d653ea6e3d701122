#include "platform/video/VideoOutput.h"

#include <atomic>

namespace quillora {

namespace {

class UnavailableVideoOutputProvider final : public VideoOutputProvider {
public:
    bool isAvailable() const override { return false; }
    std::shared_ptr<VideoOutputServer> makeServer(const std::string&) override { return nullptr; }
};

std::shared_ptr<VideoOutputProvider> unavailableProvider() {
    static const auto provider = std::make_shared<UnavailableVideoOutputProvider>();
    return provider;
}

// Read on the render thread, replaced on the main thread: swapped whole.
std::atomic<std::shared_ptr<VideoOutputProvider>>& installedProvider() {
    static std::atomic<std::shared_ptr<VideoOutputProvider>> provider{unavailableProvider()};
    return provider;
}

}  // namespace

std::shared_ptr<VideoOutputProvider> VideoOutputProvider::shared() { return installedProvider().load(); }

void VideoOutputProvider::setShared(std::shared_ptr<VideoOutputProvider> provider) {
    installedProvider().store(provider ? std::move(provider) : unavailableProvider());
}

}  // namespace quillora
