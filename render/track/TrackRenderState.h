#pragma once

#include <memory>

namespace quillora {

class ISFMixer;
class ISFResize;
class ISFSceneWrapper;

// What the track render keeps on a track between frames; the render thread alone touches it.
class TrackRenderState {
public:
    TrackRenderState();
    ~TrackRenderState();

    // Brings an input of another size (or none) to the track's render size.
    std::shared_ptr<ISFResize> resize;
    // Lays the output onto the corner pin; made on first use.
    std::shared_ptr<ISFSceneWrapper> mappingShader;
    // The blend of a running chain crossfade: made when one first blends, dropped when it ends.
    std::shared_ptr<ISFMixer> chainMixer;
};

}  // namespace quillora
