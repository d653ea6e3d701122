#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/observe/ObservableObject.h"
#include "platform/observe/Published.h"
#include "platform/uuid/UUID.h"

namespace quillora {

// The one service behind the application's short notices: at most one toast at a time, a new
// one replaces the one shown, and each goes away by itself after its duration. Views observe
// currentToast. Main thread.
class ToastManager : public ObservableObject {
public:
    struct Toast {
        enum class ToastType : uint8_t { success, error, warning, info };

        UUID id = UUID::random();
        std::string message;
        std::optional<std::string> icon;  // a symbol name replacing the type's own icon
        ToastType type = ToastType::info;
        double duration = 3;

        friend bool operator==(const Toast& a, const Toast& b) { return a.id == b.id; }
    };
    using Scheduler = std::function<void(double seconds, std::function<void()> work)>;

    static ToastManager& shared();

    Published<std::optional<Toast>> currentToast{std::nullopt, this};

    // Shows the toast at once (cancelling the pending dismissal of the one shown) and dismisses
    // it after its duration.
    void show(Toast toast);
    void showSuccess(std::string message, std::optional<std::string> icon = std::nullopt, double duration = 3);
    void showWarning(std::string message, std::optional<std::string> icon = std::nullopt, double duration = 3);
    void showError(std::string message, std::optional<std::string> icon = std::nullopt, double duration = 4);
    void dismiss();

    // Tests replace the timer that dismisses toasts (null restores the main queue's).
    void setSchedulerForTesting(Scheduler scheduler);

private:
    uint64_t generation_ = 0;
    Scheduler scheduler_;
};

}  // namespace quillora
