#pragma once

#include <memory>
#include <vector>

#include "model/parameters/VideoEffectIndexEntries.h"

namespace quillora {

class Parameter;

// What a slot's renderer payload tells the parameter index: the parameters of the shader scene
// the slot shows (its layer transform, its shader, its feedback or mask shader) and its own
// indexed controls. Renderers that have neither need not implement it.
class RendererIndexSource {
public:
    virtual ~RendererIndexSource() = default;
    virtual std::vector<std::shared_ptr<Parameter>> indexSceneParameters() const { return {}; }
    virtual VideoEffectIndexEntries::Renderer indexRenderer() const { return {}; }
};

}  // namespace quillora
