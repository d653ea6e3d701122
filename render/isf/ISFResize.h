#pragma once

#include <memory>

#include "platform/coding/CodingFwd.h"
#include "platform/gpu/ImageBuffer.h"
#include "platform/observe/ObservableObject.h"

namespace quillora {

class ISFSceneWrapper;
class Project;
class Track;

// Brings an image to a requested size, full frame and upright, through the application shader
// "Resize"; an image already in that state passes through untouched.
class ISFResize : public ObservableObject {
public:
    using Image = std::shared_ptr<gpu::ImageBuffer>;

    // Over the application shader "Resize".
    ISFResize();
    explicit ISFResize(std::shared_ptr<ISFSceneWrapper> wrapper);

    // Never null.
    std::shared_ptr<ISFSceneWrapper> wrapper;

    // Render thread, inside the render pass. readableWanted asks for a plain 8-bit RGBA buffer
    // whose pixels the caller reads back. None when the shader has no scene.
    Image resize(const Image& input, Track* track, Project* project, gpu::ImageBuffer::Size size,
                 bool readableWanted);

    // {"wrapper": the wrapper's stored form}; any failure is a type mismatch "transform".
    static std::shared_ptr<ISFResize> decode(const Decoder& decoder);
    void encode(Encoder& encoder) const;
};

template <>
struct Coding<ISFResize> {
    static std::string typeName() { return "ISFResize"; }
    static std::shared_ptr<ISFResize> decode(const Decoder& decoder) { return ISFResize::decode(decoder); }
    static void encode(Encoder& encoder, const ISFResize& value) { value.encode(encoder); }
};

}  // namespace quillora
