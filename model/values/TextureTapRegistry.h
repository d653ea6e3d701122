#pragma once

#include <memory>

#include "platform/uuid/UUID.h"

namespace quillora {

// The texture registry's tap subscriptions as the model reaches them. The registry itself
// (QuilloraTextureManager) belongs to the render engine, which the model may not include: the
// engine attaches an adapter over it here, and texture values subscribe through shared().
//
// shared() keeps its own count per tap, so a subscription taken before the engine attached is
// handed over when it does, and a release without a matching subscription never reaches the
// registry (where it could take away another value's subscription). Thread-safe.
class TextureTapRegistry {
public:
    virtual ~TextureTapRegistry() = default;
    virtual void subscribeTap(const UUID& id) = 0;
    virtual void unsubscribeTap(const UUID& id) = 0;

    // The one registry texture values subscribe through.
    static TextureTapRegistry& shared();
    // Forwards shared()'s subscriptions to the registry, starting with the ones held now;
    // none detaches (tests).
    static void attach(std::shared_ptr<TextureTapRegistry> registry);
    // How many subscriptions shared() holds for the tap.
    static int64_t subscriptionCount(const UUID& id);
};

}  // namespace quillora
