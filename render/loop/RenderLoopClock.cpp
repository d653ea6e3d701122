#include "render/loop/RenderLoopClock.h"

#include "platform/clock/HostClock.h"

namespace quillora {
namespace {

class HostRenderLoopClock final : public RenderLoopClock {
public:
    uint64_t now() override { return HostClock::nowTicks(); }
    void sleepUntil(uint64_t deadline) override { HostClock::sleepUntil(deadline); }
};

}  // namespace

std::shared_ptr<RenderLoopClock> RenderLoopClock::host() {
    static auto shared = std::make_shared<HostRenderLoopClock>();
    return shared;
}

}  // namespace quillora
