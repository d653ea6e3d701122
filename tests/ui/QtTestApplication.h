#pragma once

#include <QApplication>
#include <cstdlib>
#include <memory>
#include <string>

#include "ui/platform/QtGLIntegration.h"

namespace quillora::testing {

// The one Qt application of a window-test process, set up as the app sets itself up (EGL, shared
// contexts, the main queue in Qt's event loop). Empty on success, else why windows cannot work.
inline std::string ensureQtApplication() {
    static std::string problem = [] {
        setenv("QT_QPA_PLATFORM", "xcb", 0);  // windows need GL, which Qt has only on xcb here
        if (auto display = QtGLIntegration::displayProblem()) return *display;
        QtGLIntegration::prepareBeforeApplication();
        static int argc = 1;
        static char name[] = "quillora_ui_tests";
        static char* argv[] = {name, nullptr};
        static auto* application = new QApplication(argc, argv);
        (void)application;
        if (auto gl = QtGLIntegration::connectEngine()) return *gl;
        QtGLIntegration::installMainQueueExecutor();
        return std::string();
    }();
    return problem;
}

}  // namespace quillora::testing

#define QUILLORA_REQUIRE_WINDOWS()                                                           \
    do {                                                                                     \
        if (auto quilloraProblem = ::quillora::testing::ensureQtApplication();               \
            !quilloraProblem.empty())                                                        \
            FAIL() << "window tests need a display with OpenGL 4.5: " << quilloraProblem;   \
    } while (false)
