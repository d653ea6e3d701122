#pragma once

#include <optional>

#include "platform/uuid/UUID.h"

namespace quillora {

// The effect being auditioned in a project window. So far it carries what renderers read of it
// on the render thread: the chain it is previewed in.
struct PreviewedEffect {
    // The chain (or track) the preview is rendered in; none for a preview over the composite.
    std::optional<UUID> targetId;
};

}  // namespace quillora
