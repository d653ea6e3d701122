#pragma once

#include <memory>
#include <string>

namespace quillora::gpu {

class ContextProvider;
class GLContext;

// The process-wide family of shared GL contexts. Everything the engine renders lives in it.
class ContextFamily {
public:
    // Sets where contexts come from. Must run before any GL use (the app passes the provider over
    // Qt's display); false when the family already made its first context with another provider.
    // Without a call, a headless provider is made on first use.
    static bool install(std::shared_ptr<ContextProvider> provider);
    static std::shared_ptr<ContextProvider> provider();

    // False when no context can be made; errorDescription() then says why.
    static bool available();
    static std::string errorDescription();

    // The root shared context, made once and kept for the life of the process. Null when
    // unavailable. Not current anywhere unless someone makes it so.
    static std::shared_ptr<GLContext> root();
    // A new context in the family, for a thread that wants one of its own (the render loop).
    static std::shared_ptr<GLContext> createContext();

    // If no context is current on the calling thread, makes this thread's own family context
    // current (made on first need, destroyed when the thread ends); a context already current
    // (Qt's, inside a paint) is left alone. True when a context is current afterwards.
    static bool ensureCurrent();
    // This thread's own family context, made on first call; null when unavailable.
    static std::shared_ptr<GLContext> threadContext();
    // Lets go of this thread's own context now and destroys it unless someone else holds it (a
    // thread about to end; the same happens by itself at thread exit). A later ensureCurrent on
    // this thread makes a new one.
    static void releaseThreadContext();
    // True when some EGL OpenGL context is current on the calling thread.
    static bool anyCurrent();
    // The EGLContext current on the calling thread, or null.
    static void* currentNativeContext();
};

}  // namespace quillora::gpu
