#pragma once

#include <optional>
#include <string>

namespace quillora {

// Joins the engine's GL contexts to Qt's. Qt runs its GL over EGL so the engine can make its own
// contexts on Qt's display, sharing Qt's global share context; frames then cross between the
// render thread and the widgets without copies.
struct QtGLIntegration {
    // Before the application object exists: EGL integration, GL 4.5 core as the default format,
    // and context sharing (without it nothing fails loudly and previews stay black).
    static void prepareBeforeApplication();

    // A readable reason when no display can be reached (checked before the application object,
    // which would abort).
    static std::optional<std::string> displayProblem();

    // After the application object exists: checks Qt's shared context and installs the engine's
    // context family on it. Returns a readable reason when GL is unusable.
    static std::optional<std::string> connectEngine();

    // Main-queue work runs in Qt's event loop from now on.
    static void installMainQueueExecutor();
};

}  // namespace quillora
