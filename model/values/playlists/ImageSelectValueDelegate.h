#pragma once

#include <memory>

namespace quillora {

class ImageSourceWrapper;

// The image renderer that shows the selected file of an image playlist. Main thread.
class ImageSelectValueDelegate {
public:
    virtual ~ImageSelectValueDelegate() = default;
    // Swap to this item's file (the renderer crossfades from what it shows).
    virtual void didSelectSource(const std::shared_ptr<ImageSourceWrapper>& item) = 0;
    // The selection names no item: drop the file, the image and its GPU buffer.
    virtual void didClearSource() = 0;
};

}  // namespace quillora
