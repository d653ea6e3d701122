#pragma once

#include <atomic>

#include "platform/observe/ObservableObject.h"

namespace quillora {

// The view mirror of a float value: what sliders show. It announces changes only while a view
// observes it, so values that no view shows cost no interface work. Written on the main
// thread; the render thread only reads `value` and `observerCount` to decide whether to post.
class FloatValueRenderer : public ObservableObject {
public:
    explicit FloatValueRenderer(float value = 0) : value_(value) {}

    float value() const { return value_.load(std::memory_order_relaxed); }
    // Stores the value; announces first when it differs and a view observes.
    void setValue(float value);

    // True while the value is being changed by hand.
    bool isActive() const { return isActive_.load(std::memory_order_relaxed); }
    // Stores the flag; announces first when it changes and `announceFrom` views or more observe.
    void setIsActive(bool active, int announceFrom = 1);

    // Views raise it when they appear and lower it when they go.
    int observerCount() const { return observerCount_.load(std::memory_order_relaxed); }
    void setObserverCount(int count) { observerCount_.store(count, std::memory_order_relaxed); }
    void addObserver() { observerCount_.fetch_add(1, std::memory_order_relaxed); }
    void removeObserver() { observerCount_.fetch_sub(1, std::memory_order_relaxed); }

private:
    std::atomic<float> value_;
    std::atomic<bool> isActive_{false};
    std::atomic<int> observerCount_{0};
};

}  // namespace quillora
