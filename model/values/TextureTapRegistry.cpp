#include "model/values/TextureTapRegistry.h"

#include <mutex>
#include <unordered_map>

namespace quillora {
namespace {

class SharedTapRegistry final : public TextureTapRegistry {
public:
    void subscribeTap(const UUID& id) override {
        std::lock_guard guard(lock_);
        counts_[id] += 1;
        if (attached_) attached_->subscribeTap(id);
    }

    void unsubscribeTap(const UUID& id) override {
        std::lock_guard guard(lock_);
        auto found = counts_.find(id);
        if (found == counts_.end()) return;
        if (--found->second == 0) counts_.erase(found);
        if (attached_) attached_->unsubscribeTap(id);
    }

    void attach(std::shared_ptr<TextureTapRegistry> registry) {
        std::lock_guard guard(lock_);
        attached_ = std::move(registry);
        if (!attached_) return;
        for (const auto& [id, count] : counts_)
            for (int64_t n = 0; n < count; ++n) attached_->subscribeTap(id);
    }

    int64_t count(const UUID& id) {
        std::lock_guard guard(lock_);
        auto found = counts_.find(id);
        return found == counts_.end() ? 0 : found->second;
    }

private:
    std::mutex lock_;
    std::unordered_map<UUID, int64_t> counts_;
    std::shared_ptr<TextureTapRegistry> attached_;
};

SharedTapRegistry& sharedRegistry() {
    static SharedTapRegistry* registry = new SharedTapRegistry();  // lives as long as the process
    return *registry;
}

}  // namespace

TextureTapRegistry& TextureTapRegistry::shared() { return sharedRegistry(); }

void TextureTapRegistry::attach(std::shared_ptr<TextureTapRegistry> registry) {
    sharedRegistry().attach(std::move(registry));
}

int64_t TextureTapRegistry::subscriptionCount(const UUID& id) { return sharedRegistry().count(id); }

}  // namespace quillora
