#pragma once

namespace quillora {

// The owner of an auto-player: decides what its next item is.
class AutoPlayDelegate {
public:
    virtual ~AutoPlayDelegate() = default;
    // Move to the next item. Main thread.
    virtual void autoPlayNext() = 0;
    // Go back to the first item because the transport restarted. Called on the render thread
    // inside the frame: implementations hand their work to the main thread.
    virtual void autoPlayReset() = 0;
};

}  // namespace quillora
