#include "platform/gpu/ContextFamily.h"

#include <epoxy/egl.h>

#include <mutex>

#include "platform/gpu/ContextProvider.h"
#include "platform/gpu/EGLContextProvider.h"
#include "platform/gpu/GLContext.h"

namespace quillora::gpu {

namespace {

struct FamilyState {
    std::mutex mutex;
    std::shared_ptr<ContextProvider> provider;
    std::shared_ptr<GLContext> root;
    bool rootTried = false;
    bool contextsMade = false;
};

// Never destroyed: contexts and textures may be released by other threads and thread-local
// destructors while the process exits.
FamilyState& family() {
    static auto* state = new FamilyState();
    return *state;
}

std::shared_ptr<ContextProvider> providerLocked(FamilyState& state) {
    if (!state.provider) state.provider = EGLContextProvider::makeHeadless();
    return state.provider;
}

// This thread's own family context: made on first need, let go and destroyed when the thread ends.
struct ThreadSlot {
    std::shared_ptr<GLContext> context;
    bool tried = false;
    ~ThreadSlot();
};

thread_local ThreadSlot threadSlot;
// Set once the slot is gone, so objects released by later thread-exit destructors leak their
// names instead of reaching for a destroyed slot.
thread_local bool threadSlotGone = false;
thread_local bool openGLBound = false;

ThreadSlot::~ThreadSlot() {
    threadSlotGone = true;
    if (!context) return;
    // The last owner destroys it while it is still current here, which also frees its
    // framebuffers; a context someone else keeps is only let go.
    if (context.use_count() > 1) context->doneCurrent();
    context.reset();
}

}  // namespace

bool ContextFamily::install(std::shared_ptr<ContextProvider> provider) {
    auto& state = family();
    std::lock_guard lock(state.mutex);
    if (state.provider == provider) return true;
    if (state.contextsMade) return false;
    state.provider = std::move(provider);
    state.root.reset();
    state.rootTried = false;
    return true;
}

std::shared_ptr<ContextProvider> ContextFamily::provider() {
    auto& state = family();
    std::lock_guard lock(state.mutex);
    return providerLocked(state);
}

bool ContextFamily::available() {
    return root() != nullptr;
}

std::string ContextFamily::errorDescription() {
    auto& state = family();
    std::lock_guard lock(state.mutex);
    auto provider = providerLocked(state);
    auto error = provider ? provider->errorDescription() : std::string("no GL context provider is installed");
    if (error.empty() && state.rootTried && !state.root) error = "the root GL context could not be created";
    return error;
}

std::shared_ptr<GLContext> ContextFamily::root() {
    auto& state = family();
    std::lock_guard lock(state.mutex);
    if (!state.rootTried) {
        state.rootTried = true;
        auto provider = providerLocked(state);
        if (provider) state.root = provider->createContext();
        if (state.root) state.contextsMade = true;
    }
    return state.root;
}

std::shared_ptr<GLContext> ContextFamily::createContext() {
    auto& state = family();
    std::shared_ptr<ContextProvider> provider;
    {
        std::lock_guard lock(state.mutex);
        provider = providerLocked(state);
    }
    auto context = provider ? provider->createContext() : nullptr;
    if (context) {
        std::lock_guard lock(state.mutex);
        state.contextsMade = true;
    }
    return context;
}

bool ContextFamily::anyCurrent() {
    return currentNativeContext() != nullptr;
}

void* ContextFamily::currentNativeContext() {
    // The current context is reported per client API, and a thread starts out with OpenGL ES.
    if (!openGLBound) {
        eglBindAPI(EGL_OPENGL_API);
        openGLBound = true;
    }
    EGLContext context = eglGetCurrentContext();
    return context == EGL_NO_CONTEXT ? nullptr : context;
}

std::shared_ptr<GLContext> ContextFamily::threadContext() {
    if (threadSlotGone) return nullptr;
    if (!threadSlot.tried) {
        threadSlot.tried = true;
        threadSlot.context = createContext();
    }
    return threadSlot.context;
}

void ContextFamily::releaseThreadContext() {
    if (threadSlotGone) return;
    auto context = std::move(threadSlot.context);
    threadSlot.tried = false;
    if (context && context.use_count() > 1) context->doneCurrent();
}

bool ContextFamily::ensureCurrent() {
    if (anyCurrent()) return true;
    auto context = threadContext();
    return context && context->makeCurrent();
}

}  // namespace quillora::gpu
