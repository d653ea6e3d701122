#pragma once

#include <any>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace quillora {

struct Notification {
    std::string name;
    const void* object = nullptr;  // identity of the sender, when the poster gives one
    std::any userInfo;
};

class NotificationObserver;

// Named in-process notifications. Observers run synchronously on the posting thread.
class NotificationCenter {
public:
    static NotificationCenter& defaultCenter();

    // Observes `name` from any sender (object null) or from that sender only.
    [[nodiscard]] NotificationObserver addObserver(std::string name, std::function<void(const Notification&)> block,
                                                   const void* object = nullptr);
    void post(const Notification& notification);
    void post(std::string name, const void* object = nullptr, std::any userInfo = {});

private:
    friend class NotificationObserver;
    struct Entry {
        std::string name;
        const void* object;
        std::function<void(const Notification&)> block;
        bool removed = false;
    };
    void remove(const std::shared_ptr<Entry>& entry);

    std::mutex mutex_;
    std::vector<std::shared_ptr<Entry>> entries_;
};

// Removes its registration when it goes away (or on remove()).
class NotificationObserver {
public:
    NotificationObserver() = default;
    NotificationObserver(NotificationCenter* center, std::shared_ptr<NotificationCenter::Entry> entry)
        : center_(center), entry_(std::move(entry)) {}
    NotificationObserver(NotificationObserver&&) noexcept = default;
    NotificationObserver& operator=(NotificationObserver&& other) noexcept {
        if (this != &other) {
            remove();
            center_ = other.center_;
            entry_ = std::move(other.entry_);
        }
        return *this;
    }
    ~NotificationObserver() { remove(); }
    void remove() {
        if (center_ && entry_) center_->remove(entry_);
        entry_.reset();
    }
    explicit operator bool() const { return entry_ != nullptr; }

private:
    NotificationCenter* center_ = nullptr;
    std::shared_ptr<NotificationCenter::Entry> entry_;
};

}  // namespace quillora
