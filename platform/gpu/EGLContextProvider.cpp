#include "platform/gpu/EGLContextProvider.h"

#include <epoxy/egl.h>
#include <epoxy/gl.h>

#include <cstdio>

#include "platform/gpu/EGLSurfacelessContext.h"

namespace quillora::gpu {

namespace {

constexpr EGLint coreAttributes[] = {EGL_CONTEXT_MAJOR_VERSION, 4, EGL_CONTEXT_MINOR_VERSION, 5,
                                     EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT, EGL_NONE};
// Asks for any core profile, which drivers answer with the highest they have.
constexpr EGLint anyCoreAttributes[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 2,
                                        EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT, EGL_NONE};

std::string eglErrorText(EGLint error) {
    switch (error) {
        case EGL_SUCCESS: return "EGL_SUCCESS";
        case EGL_NOT_INITIALIZED: return "EGL_NOT_INITIALIZED";
        case EGL_BAD_ACCESS: return "EGL_BAD_ACCESS";
        case EGL_BAD_ALLOC: return "EGL_BAD_ALLOC";
        case EGL_BAD_ATTRIBUTE: return "EGL_BAD_ATTRIBUTE";
        case EGL_BAD_CONFIG: return "EGL_BAD_CONFIG";
        case EGL_BAD_CONTEXT: return "EGL_BAD_CONTEXT";
        case EGL_BAD_DISPLAY: return "EGL_BAD_DISPLAY";
        case EGL_BAD_MATCH: return "EGL_BAD_MATCH";
        case EGL_BAD_PARAMETER: return "EGL_BAD_PARAMETER";
        default: {
            char text[32];
            std::snprintf(text, sizeof text, "EGL error 0x%04x", static_cast<unsigned>(error));
            return text;
        }
    }
}

// Makes a context current for a moment and puts back whatever the thread had before.
class TemporaryCurrent {
public:
    TemporaryCurrent(EGLDisplay display, EGLContext context) : display_(display) {
        eglBindAPI(EGL_OPENGL_API);
        previousDisplay_ = eglGetCurrentDisplay();
        previousContext_ = eglGetCurrentContext();
        previousDraw_ = eglGetCurrentSurface(EGL_DRAW);
        previousRead_ = eglGetCurrentSurface(EGL_READ);
        ok_ = eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context) == EGL_TRUE;
    }
    ~TemporaryCurrent() {
        if (previousContext_ != EGL_NO_CONTEXT)
            eglMakeCurrent(previousDisplay_, previousDraw_, previousRead_, previousContext_);
        else
            eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    }
    TemporaryCurrent(const TemporaryCurrent&) = delete;
    TemporaryCurrent& operator=(const TemporaryCurrent&) = delete;
    bool ok() const { return ok_; }

private:
    EGLDisplay display_;
    EGLDisplay previousDisplay_ = EGL_NO_DISPLAY;
    EGLContext previousContext_ = EGL_NO_CONTEXT;
    EGLSurface previousDraw_ = EGL_NO_SURFACE;
    EGLSurface previousRead_ = EGL_NO_SURFACE;
    bool ok_ = false;
};

struct VersionInfo {
    int major = 0;
    int minor = 0;
    bool core = false;
    std::string text;
    std::string renderer;
};

VersionInfo queryVersion() {
    VersionInfo info;
    auto string = [](GLenum name) {
        auto* text = reinterpret_cast<const char*>(glGetString(name));
        return std::string(text ? text : "");
    };
    info.text = string(GL_VERSION);
    info.renderer = string(GL_RENDERER);
    std::sscanf(info.text.c_str(), "%d.%d", &info.major, &info.minor);
    if (info.major > 3 || (info.major == 3 && info.minor >= 2)) {
        GLint mask = 0;
        glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &mask);
        info.core = (mask & GL_CONTEXT_CORE_PROFILE_BIT) != 0;
    }
    return info;
}

// "4.5 (Core Profile) Mesa 22.3.6" without the numbers and the profile: "Mesa 22.3.6".
std::string_view vendorPart(std::string_view versionText) {
    auto space = versionText.find(' ');
    if (space == std::string_view::npos) return {};
    versionText.remove_prefix(space + 1);
    if (versionText.starts_with("(")) {
        auto close = versionText.find(')');
        if (close != std::string_view::npos) versionText.remove_prefix(close + 1);
    }
    while (versionText.starts_with(" ")) versionText.remove_prefix(1);
    return versionText;
}

}  // namespace

std::string EGLContextProvider::versionRequirementError(int major, int minor, bool core, std::string_view versionText,
                                                        std::string_view renderer) {
    bool recentEnough = major > 4 || (major == 4 && minor >= 5);
    if (recentEnough && core) return {};
    std::string found = std::to_string(major) + "." + std::to_string(minor);
    if (!core && major > 0) found += " compatibility";
    std::string details(vendorPart(versionText));
    if (!renderer.empty()) {
        if (!details.empty()) details += "; ";
        details += renderer;
    }
    if (!details.empty()) found += " (" + details + ")";
    return "OpenGL 4.5 core is required; found " + found;
}

std::shared_ptr<EGLContextProvider> EGLContextProvider::makeHeadless() {
    std::shared_ptr<EGLContextProvider> provider(new EGLContextProvider());
    provider->headless_ = true;
    provider->openHeadless();
    return provider;
}

std::shared_ptr<EGLContextProvider> EGLContextProvider::makeExternal(void* eglDisplay, void* shareContext) {
    std::shared_ptr<EGLContextProvider> provider(new EGLContextProvider());
    provider->openExternal(eglDisplay, shareContext);
    return provider;
}

EGLContextProvider::~EGLContextProvider() {
    // The display is never terminated: EGL hands the same surfaceless display to every caller in
    // the process, and terminating it would break their contexts too.
    if (ownsAnchor_ && anchor_)
        eglDestroyContext(static_cast<EGLDisplay>(display_), static_cast<EGLContext>(anchor_));
}

void EGLContextProvider::openHeadless() {
    if (!epoxy_has_egl_extension(EGL_NO_DISPLAY, "EGL_EXT_platform_base") ||
        !epoxy_has_egl_extension(EGL_NO_DISPLAY, "EGL_MESA_platform_surfaceless")) {
        fatalError_ = "EGL offers no surfaceless platform (EGL_MESA_platform_surfaceless is missing)";
        return;
    }
    EGLDisplay display = eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (display == EGL_NO_DISPLAY) {
        fatalError_ = "EGL could not open the surfaceless display (" + eglErrorText(eglGetError()) + ")";
        return;
    }
    EGLint major = 0, minor = 0;
    if (eglInitialize(display, &major, &minor) != EGL_TRUE) {
        fatalError_ = "EGL could not initialise the surfaceless display (" + eglErrorText(eglGetError()) + ")";
        return;
    }
    display_ = display;
    if (!chooseConfig(nullptr)) return;
    // The first context checks the version and then anchors the share group.
    anchor_ = probeVersion(true);
    ownsAnchor_ = anchor_ != nullptr;
}

void EGLContextProvider::openExternal(void* eglDisplay, void* shareContext) {
    if (!eglDisplay || !shareContext) {
        fatalError_ = "no EGL display or share context was given for the GL context family";
        return;
    }
    display_ = eglDisplay;
    anchor_ = shareContext;
    if (!chooseConfig(shareContext)) return;
    probeVersion(false);
}

bool EGLContextProvider::chooseConfig(void* shareContext) {
    auto display = static_cast<EGLDisplay>(display_);
    if (!epoxy_has_egl_extension(display, "EGL_KHR_surfaceless_context")) {
        fatalError_ = "EGL cannot make a context current without a surface (EGL_KHR_surfaceless_context is missing)";
        return false;
    }
    // Sharing with an outside context is safest with its own config.
    if (shareContext) {
        EGLint configId = 0;
        if (eglQueryContext(display, static_cast<EGLContext>(shareContext), EGL_CONFIG_ID, &configId) == EGL_TRUE &&
            configId > 0) {
            const EGLint attributes[] = {EGL_CONFIG_ID, configId, EGL_NONE};
            EGLConfig config = nullptr;
            EGLint count = 0;
            if (eglChooseConfig(display, attributes, &config, 1, &count) == EGL_TRUE && count == 1) {
                config_ = config;
                return true;
            }
        }
    }
    if (epoxy_has_egl_extension(display, "EGL_KHR_no_config_context")) {
        config_ = EGL_NO_CONFIG_KHR;
        return true;
    }
    const EGLint attributes[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_SURFACE_TYPE, 0, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    if (eglChooseConfig(display, attributes, &config, 1, &count) != EGL_TRUE || count < 1) {
        fatalError_ = "EGL has no config for OpenGL contexts (" + eglErrorText(eglGetError()) + ")";
        return false;
    }
    config_ = config;
    return true;
}

void* EGLContextProvider::makeRawContext(void* shareWith, std::string& error) const {
    eglBindAPI(EGL_OPENGL_API);
    EGLContext context = eglCreateContext(static_cast<EGLDisplay>(display_), static_cast<EGLConfig>(config_),
                                          static_cast<EGLContext>(shareWith), coreAttributes);
    if (context == EGL_NO_CONTEXT) {
        error = "EGL could not create an OpenGL 4.5 core context (" + eglErrorText(eglGetError()) + ")";
        return nullptr;
    }
    return context;
}

void* EGLContextProvider::probeVersion(bool keep) {
    auto display = static_cast<EGLDisplay>(display_);
    std::string error;
    void* probe = makeRawContext(anchor_, error);
    bool fallback = false;
    if (!probe) {
        // Find out what the driver does offer, to say so.
        fallback = true;
        eglBindAPI(EGL_OPENGL_API);
        probe = eglCreateContext(display, static_cast<EGLConfig>(config_), EGL_NO_CONTEXT, anyCoreAttributes);
        if (probe == EGL_NO_CONTEXT)
            probe = eglCreateContext(display, static_cast<EGLConfig>(config_), EGL_NO_CONTEXT, nullptr);
        if (probe == EGL_NO_CONTEXT) {
            fatalError_ = error;
            return nullptr;
        }
    }
    {
        TemporaryCurrent current(display, static_cast<EGLContext>(probe));
        if (!current.ok()) {
            fatalError_ = "EGL could not make a surfaceless context current (" + eglErrorText(eglGetError()) + ")";
        } else {
            auto version = queryVersion();
            fatalError_ = versionRequirementError(version.major, version.minor, version.core, version.text, version.renderer);
            if (fatalError_.empty() && fallback) fatalError_ = error;
            glDescription_ = version.text + ", " + version.renderer;
        }
    }
    if (keep && fatalError_.empty()) return probe;
    eglDestroyContext(display, static_cast<EGLContext>(probe));
    return nullptr;
}

std::shared_ptr<GLContext> EGLContextProvider::createContext() {
    if (!fatalError_.empty()) return nullptr;
    std::string error;
    void* context = makeRawContext(anchor_, error);
    if (!context) {
        std::lock_guard lock(mutex_);
        lastError_ = error;
        return nullptr;
    }
    return std::make_shared<EGLSurfacelessContext>(display_, context, glDescription_);
}

std::string EGLContextProvider::errorDescription() const {
    if (!fatalError_.empty()) return fatalError_;
    std::lock_guard lock(mutex_);
    return lastError_;
}

}  // namespace quillora::gpu
