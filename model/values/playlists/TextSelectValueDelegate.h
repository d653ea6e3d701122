#pragma once

#include <memory>

namespace quillora {

class TextValueWrapper;

// The owner that shows the selected text of a text playlist (a text layer, a point cloud's
// text mode). Main thread.
class TextSelectValueDelegate {
public:
    virtual ~TextSelectValueDelegate() = default;
    // This is the selected text (told again when the selection is stored again).
    virtual void didSelectSource(const std::shared_ptr<TextValueWrapper>& item) = 0;
    // The selection names no text.
    virtual void didClearSource() = 0;
};

}  // namespace quillora
