#include "render/track/TrackRenderState.h"

#include "model/track/ISFMixer.h"
#include "render/isf/ISFResize.h"
#include "render/isf/ISFSceneWrapper.h"

namespace quillora {

TrackRenderState::TrackRenderState() : resize(std::make_shared<ISFResize>()) {}

TrackRenderState::~TrackRenderState() = default;

}  // namespace quillora
