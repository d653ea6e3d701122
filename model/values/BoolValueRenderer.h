#pragma once

#include <atomic>

#include "platform/observe/ObservableObject.h"

namespace quillora {

// The view mirror of a switch: announces a change of its state only when it really changes
// and a view observes it. Written on the main thread.
class BoolValueRenderer : public ObservableObject {
public:
    explicit BoolValueRenderer(bool isOn = false) : isOn_(isOn) {}

    bool isOn() const { return isOn_.load(std::memory_order_relaxed); }
    void setIsOn(bool on);

    int observerCount() const { return observerCount_.load(std::memory_order_relaxed); }
    void setObserverCount(int count) { observerCount_.store(count, std::memory_order_relaxed); }

private:
    std::atomic<bool> isOn_;
    std::atomic<int> observerCount_{0};
};

}  // namespace quillora
