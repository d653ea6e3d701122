#include "platform/gpu/ContextObjects.h"

#include <epoxy/gl.h>

#include <mutex>
#include <unordered_map>
#include <vector>

#include "platform/gpu/ContextFamily.h"
#include "platform/gpu/Texture.h"

namespace quillora::gpu {

namespace {

struct PerContext {
    std::unordered_map<std::uint64_t, GLuint> framebuffers;  // by texture serial
    std::vector<GLuint> framebuffersToDelete;                // their textures died on another thread
    GLuint vertexArray = 0;
};

struct Registry {
    std::mutex mutex;
    std::unordered_map<void*, PerContext> contexts;
};

// Never destroyed, like the family: thread-local context destructors may still reach it at exit.
Registry& registry() {
    static auto* instance = new Registry();
    return *instance;
}

void deleteDeferred(PerContext& objects) {
    if (objects.framebuffersToDelete.empty()) return;
    glDeleteFramebuffers(static_cast<GLsizei>(objects.framebuffersToDelete.size()), objects.framebuffersToDelete.data());
    objects.framebuffersToDelete.clear();
}

}  // namespace

unsigned ContextObjects::framebufferFor(const Texture& texture) {
    void* context = ContextFamily::currentNativeContext();
    if (!context || !texture.isValid()) return 0;
    auto& state = registry();
    std::lock_guard lock(state.mutex);
    auto& objects = state.contexts[context];
    deleteDeferred(objects);
    if (auto found = objects.framebuffers.find(texture.serial()); found != objects.framebuffers.end()) return found->second;
    GLuint framebuffer = 0;
    glCreateFramebuffers(1, &framebuffer);
    glNamedFramebufferTexture(framebuffer, GL_COLOR_ATTACHMENT0, texture.id(), 0);
    if (glCheckNamedFramebufferStatus(framebuffer, GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        glDeleteFramebuffers(1, &framebuffer);
        return 0;
    }
    objects.framebuffers.emplace(texture.serial(), framebuffer);
    return framebuffer;
}

unsigned ContextObjects::emptyVertexArray() {
    void* context = ContextFamily::currentNativeContext();
    if (!context) return 0;
    auto& state = registry();
    std::lock_guard lock(state.mutex);
    auto& objects = state.contexts[context];
    if (objects.vertexArray == 0) glCreateVertexArrays(1, &objects.vertexArray);
    return objects.vertexArray;
}

void ContextObjects::textureDestroyed(std::uint64_t serial) {
    void* current = ContextFamily::currentNativeContext();
    auto& state = registry();
    std::lock_guard lock(state.mutex);
    for (auto& [context, objects] : state.contexts) {
        auto found = objects.framebuffers.find(serial);
        if (found == objects.framebuffers.end()) continue;
        if (context == current)
            glDeleteFramebuffers(1, &found->second);
        else
            objects.framebuffersToDelete.push_back(found->second);
        objects.framebuffers.erase(found);
    }
}

void ContextObjects::contextDestroyed(void* nativeContext) {
    if (!nativeContext) return;
    bool current = ContextFamily::currentNativeContext() == nativeContext;
    auto& state = registry();
    std::lock_guard lock(state.mutex);
    auto found = state.contexts.find(nativeContext);
    if (found == state.contexts.end()) return;
    if (current) {
        auto& objects = found->second;
        deleteDeferred(objects);
        for (auto& [serial, framebuffer] : objects.framebuffers) glDeleteFramebuffers(1, &framebuffer);
        if (objects.vertexArray) glDeleteVertexArrays(1, &objects.vertexArray);
    }
    state.contexts.erase(found);
}

int ContextObjects::framebufferCountForCurrentContext() {
    void* context = ContextFamily::currentNativeContext();
    auto& state = registry();
    std::lock_guard lock(state.mutex);
    auto found = state.contexts.find(context);
    return found == state.contexts.end() ? 0 : static_cast<int>(found->second.framebuffers.size());
}

}  // namespace quillora::gpu
