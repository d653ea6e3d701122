#pragma once

#include <memory>

#include "platform/coding/CodingFwd.h"
#include "platform/observe/ObservableObject.h"

namespace quillora {

class ISFSceneWrapper;

// Places an image source's picture in the frame through the application shader "Transform".
// Its parameters are edited and mapped like any shader's; the owner renders the wrapper.
class ISFLayerTransform : public ObservableObject {
public:
    // Over the application shader "Transform".
    ISFLayerTransform();
    explicit ISFLayerTransform(std::shared_ptr<ISFSceneWrapper> wrapper);

    // Never null.
    std::shared_ptr<ISFSceneWrapper> wrapper;

    // An independent copy through the stored form (a new wrapper, new parameter objects) that
    // keeps the select defaults; a default transform when the copy cannot be made.
    std::shared_ptr<ISFLayerTransform> copy() const;

    // {"wrapper": the wrapper's stored form}; any failure is a type mismatch "transform".
    static std::shared_ptr<ISFLayerTransform> decode(const Decoder& decoder);
    void encode(Encoder& encoder) const;
};

template <>
struct Coding<ISFLayerTransform> {
    static std::string typeName() { return "ISFLayerTransform"; }
    static std::shared_ptr<ISFLayerTransform> decode(const Decoder& decoder) { return ISFLayerTransform::decode(decoder); }
    static void encode(Encoder& encoder, const ISFLayerTransform& value) { value.encode(encoder); }
};

}  // namespace quillora
