#include "ui/platform/QtGLIntegration.h"

// The engine's GL header must come before any Qt GL header.
#include <epoxy/egl.h>

#include <QCoreApplication>
#include <QOpenGLContext>
#include <QSurfaceFormat>
#include <cstdlib>

#include "platform/dispatch/MainQueue.h"
#include "platform/gpu/ContextFamily.h"
#include "platform/gpu/EGLContextProvider.h"

namespace quillora {

void QtGLIntegration::prepareBeforeApplication() {
    if (qEnvironmentVariableIsEmpty("QT_XCB_GL_INTEGRATION")) qputenv("QT_XCB_GL_INTEGRATION", "xcb_egl");
    QSurfaceFormat format;
    format.setRenderableType(QSurfaceFormat::OpenGL);
    format.setVersion(4, 5);
    format.setProfile(QSurfaceFormat::CoreProfile);
    format.setSwapInterval(0);  // presents never wait for the display's refresh
    QSurfaceFormat::setDefaultFormat(format);
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}

std::optional<std::string> QtGLIntegration::displayProblem() {
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    bool wantsXcb = !platform || std::string(platform).rfind("xcb", 0) == 0;
    bool wantsWayland = platform && std::string(platform).rfind("wayland", 0) == 0;
    if (wantsXcb && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
        return std::string("Quillora needs a graphical display, and none was found (DISPLAY is not set). "
                           "Start it from a desktop session, or under an X server such as Xvfb.");
    }
    if (wantsWayland && !std::getenv("WAYLAND_DISPLAY")) {
        return std::string("Quillora was asked to use Wayland, but WAYLAND_DISPLAY is not set.");
    }
    return std::nullopt;
}

std::optional<std::string> QtGLIntegration::connectEngine() {
    QOpenGLContext* shared = QOpenGLContext::globalShareContext();
    if (!shared || !shared->isValid()) {
        return std::string("Quillora could not create an OpenGL context. OpenGL 4.5 core is required.");
    }
    QSurfaceFormat format = shared->format();
    if (format.version() < qMakePair(4, 5) || format.profile() != QSurfaceFormat::CoreProfile) {
        return "OpenGL 4.5 core is required; found " + std::to_string(format.majorVersion()) + "." +
               std::to_string(format.minorVersion()) +
               (format.profile() == QSurfaceFormat::CoreProfile ? " core" : " compatibility") + ".";
    }
    auto* egl = shared->nativeInterface<QNativeInterface::QEGLContext>();
    if (!egl) {
        return std::string("Quillora renders through EGL, but Qt is not using EGL for OpenGL "
                           "(set QT_XCB_GL_INTEGRATION=xcb_egl).");
    }
    auto provider = gpu::EGLContextProvider::makeExternal(egl->display(), egl->nativeContext());
    if (!provider->errorDescription().empty()) return provider->errorDescription();
    gpu::ContextFamily::install(provider);
    if (!gpu::ContextFamily::available()) return gpu::ContextFamily::errorDescription();
    return std::nullopt;
}

void QtGLIntegration::installMainQueueExecutor() {
    MainQueue::setExecutor([](std::function<void()> work) {
        QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(work), Qt::QueuedConnection);
    });
}

}  // namespace quillora
