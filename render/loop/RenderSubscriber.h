#pragma once

#include "platform/uuid/UUID.h"

namespace quillora {

// A consumer of the render loop: called once per frame on the render thread with the render
// mutex held, in subscription order.
class RenderSubscriber {
public:
    virtual ~RenderSubscriber() = default;
    virtual void renderFrame() = 0;

    // Identifies the consumer in the render manager's list.
    UUID id = UUID::random();
};

}  // namespace quillora
