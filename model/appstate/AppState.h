#pragma once

#include <memory>

#include "platform/observe/ObservableObject.h"

namespace quillora {

struct PreviewedEffect;

// The interface state of a project window. So far it carries what the render thread reads of
// it: the render-side copy of the previewed effect.
class AppState : public ObservableObject, public std::enable_shared_from_this<AppState> {
public:
    // Render side: written through the render-side write rule, read inside the render pass.
    // Project::previewedEffectForChain reads it.
    std::shared_ptr<const PreviewedEffect> cachedPreviewedFX;
};

}  // namespace quillora
