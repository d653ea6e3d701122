#pragma once

#include <memory>

namespace quillora {

class ExternalVideoSourceWrapper;

// The video renderer that plays the selected clip of a video playlist. Main thread.
class VideoSelectValueDelegate {
public:
    virtual ~VideoSelectValueDelegate() = default;
    // Play this clip.
    virtual void didSelectSource(const std::shared_ptr<ExternalVideoSourceWrapper>& item) = 0;
    // The selection names no clip: stop and show nothing.
    virtual void didClearSource() = 0;
};

}  // namespace quillora
