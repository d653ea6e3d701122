#pragma once

#include <functional>
#include <utility>

#include <sigc++/signal.h>

#include "platform/observe/ObservableObject.h"
#include "platform/observe/Subscription.h"

namespace quillora {

// A member for the user interface. Every assignment announces the new value before it is
// stored, equal values included: callers re-assign a flag to trigger its observers again.
// Read and written on the main thread only.
template <class T>
class Published {
public:
    Published() : value_() {}
    explicit Published(T initial, ObservableObject* owner = nullptr) : value_(std::move(initial)), owner_(owner) {}
    Published(const Published&) = delete;
    Published& operator=(const Published&) = delete;

    const T& get() const { return value_; }
    operator const T&() const { return value_; }
    const T* operator->() const { return &value_; }

    Published& operator=(T newValue) {
        set(std::move(newValue));
        return *this;
    }

    void set(T newValue) {
        if (owner_) owner_->objectWillChange.emit();
        willSet_.emit(newValue);
        value_ = std::move(newValue);
    }

    // Calls the observer with every new value, before it is stored.
    [[nodiscard]] Subscription sink(std::function<void(const T&)> observer) {
        return Subscription(willSet_.connect(std::move(observer)));
    }

    // Like sink, but first calls the observer with the current value (a publisher's replay).
    [[nodiscard]] Subscription sinkWithCurrent(std::function<void(const T&)> observer) {
        observer(value_);
        return sink(std::move(observer));
    }

private:
    T value_;
    ObservableObject* owner_ = nullptr;
    sigc::signal<void(const T&)> willSet_;
};

}  // namespace quillora
