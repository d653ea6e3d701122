#pragma once

#include <sigc++/signal.h>

namespace quillora {

// Base of observable model classes: announces, on the main thread, that one of its published
// members is about to change.
class ObservableObject {
public:
    virtual ~ObservableObject() = default;
    sigc::signal<void()> objectWillChange;
};

}  // namespace quillora
