#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "platform/gpu/ContextProvider.h"

namespace quillora::gpu {

// Makes surfaceless OpenGL 4.5 core contexts with EGL, either on a display of its own (headless:
// tests, tools, offline export) or on a display the application owns, sharing with one of its
// contexts. Construction never fails; a provider that cannot work says why in errorDescription().
class EGLContextProvider final : public ContextProvider {
public:
    // Headless: the Mesa surfaceless display.
    static std::shared_ptr<EGLContextProvider> makeHeadless();
    // External: contexts on the given EGLDisplay that share with the given EGLContext (Qt's global
    // share context in the app). The display must be initialised and outlive the provider.
    static std::shared_ptr<EGLContextProvider> makeExternal(void* eglDisplay, void* shareContext);

    ~EGLContextProvider() override;
    EGLContextProvider(const EGLContextProvider&) = delete;
    EGLContextProvider& operator=(const EGLContextProvider&) = delete;

    std::shared_ptr<GLContext> createContext() override;
    std::string errorDescription() const override;

    void* eglDisplay() const { return display_; }
    bool isHeadless() const { return headless_; }
    // Version, profile and renderer of the contexts this provider makes.
    const std::string& glDescription() const { return glDescription_; }

    // Empty when the version and profile are enough; otherwise the start-up message, e.g.
    // "OpenGL 4.5 core is required; found 3.3 (Mesa 22.3.6; llvmpipe)".
    static std::string versionRequirementError(int major, int minor, bool core, std::string_view versionText,
                                               std::string_view renderer);

private:
    EGLContextProvider() = default;
    void openHeadless();
    void openExternal(void* eglDisplay, void* shareContext);
    bool chooseConfig(void* shareContext);
    void* makeRawContext(void* shareWith, std::string& error) const;
    // Makes a context sharing with the anchor to read its version: keeps its description or sets
    // the fatal error. Returns the context when asked to keep it and it is good enough.
    void* probeVersion(bool keep);

    void* display_ = nullptr;
    void* config_ = nullptr;
    void* anchor_ = nullptr;  // the context every new one shares with
    bool headless_ = false;
    bool ownsAnchor_ = false;
    std::string fatalError_;
    std::string glDescription_;
    mutable std::mutex mutex_;
    std::string lastError_;
};

}  // namespace quillora::gpu
