#pragma once

#include <memory>

#include "platform/observe/ObservableObject.h"
#include "platform/uuid/UUID.h"

namespace quillora {

struct PreviewedEffect;

// The interface state of a project window. So far it carries what the render thread reads of
// it: the render-side copy of the previewed effect.
class AppState : public ObservableObject, public std::enable_shared_from_this<AppState> {
public:
    // Render side: written through the render-side write rule, read inside the render pass.
    std::shared_ptr<const PreviewedEffect> cachedPreviewedFX;

    // The previewed effect when it is previewed inside the chain with this id; none when the
    // window state is gone, nothing is previewed or the preview targets something else.
    static const PreviewedEffect* previewedEffectForChain(const AppState* appState, const UUID& chainId);
};

}  // namespace quillora
