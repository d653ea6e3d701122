#pragma once

#include <memory>
#include <string>

namespace quillora::gpu {

class GLContext;

// Where GL contexts come from: headless EGL in tests and tools, Qt's EGL display in the app.
class ContextProvider {
public:
    virtual ~ContextProvider() = default;

    // A new context sharing textures, buffers, programs and syncs with every other context of this
    // provider; null when none can be made (see errorDescription).
    virtual std::shared_ptr<GLContext> createContext() = 0;
    // Empty while contexts can be made; otherwise why not, readable as a start-up message.
    virtual std::string errorDescription() const = 0;
};

}  // namespace quillora::gpu
