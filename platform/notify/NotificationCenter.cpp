#include "platform/notify/NotificationCenter.h"

#include <algorithm>

namespace quillora {

NotificationCenter& NotificationCenter::defaultCenter() {
    static auto* shared = new NotificationCenter();
    return *shared;
}

NotificationObserver NotificationCenter::addObserver(std::string name, std::function<void(const Notification&)> block,
                                                     const void* object) {
    auto entry = std::make_shared<Entry>(Entry{std::move(name), object, std::move(block)});
    std::lock_guard lock(mutex_);
    entries_.push_back(entry);
    return NotificationObserver(this, entry);
}

void NotificationCenter::post(const Notification& notification) {
    std::vector<std::shared_ptr<Entry>> matching;
    {
        std::lock_guard lock(mutex_);
        for (auto& entry : entries_) {
            if (entry->name == notification.name && (entry->object == nullptr || entry->object == notification.object))
                matching.push_back(entry);
        }
    }
    for (auto& entry : matching) {
        bool removed;
        {
            std::lock_guard lock(mutex_);
            removed = entry->removed;
        }
        if (!removed) entry->block(notification);
    }
}

void NotificationCenter::post(std::string name, const void* object, std::any userInfo) {
    post(Notification{std::move(name), object, std::move(userInfo)});
}

void NotificationCenter::remove(const std::shared_ptr<Entry>& entry) {
    std::lock_guard lock(mutex_);
    entry->removed = true;
    std::erase(entries_, entry);
}

}  // namespace quillora
