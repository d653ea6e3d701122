#include "model/global/ToastManager.h"

#include "platform/dispatch/MainQueue.h"

namespace quillora {

ToastManager& ToastManager::shared() {
    static auto* manager = new ToastManager();
    return *manager;
}

void ToastManager::show(Toast toast) {
    // A newer generation cancels the dismissal scheduled for the toast before.
    uint64_t generation = ++generation_;
    double duration = toast.duration;
    currentToast = std::move(toast);
    auto dismissal = [this, generation] {
        if (generation == generation_) dismiss();
    };
    if (scheduler_)
        scheduler_(duration, std::move(dismissal));
    else
        MainQueue::after(duration, std::move(dismissal));
}

void ToastManager::showSuccess(std::string message, std::optional<std::string> icon, double duration) {
    show(Toast{UUID::random(), std::move(message), std::move(icon), Toast::ToastType::success, duration});
}

void ToastManager::showWarning(std::string message, std::optional<std::string> icon, double duration) {
    show(Toast{UUID::random(), std::move(message), std::move(icon), Toast::ToastType::warning, duration});
}

void ToastManager::showError(std::string message, std::optional<std::string> icon, double duration) {
    show(Toast{UUID::random(), std::move(message), std::move(icon), Toast::ToastType::error, duration});
}

void ToastManager::dismiss() {
    ++generation_;
    currentToast = std::nullopt;
}

void ToastManager::setSchedulerForTesting(Scheduler scheduler) { scheduler_ = std::move(scheduler); }

}  // namespace quillora
