#pragma once

namespace quillora {

class TextureSource;

// Told on the main thread before a texture value stores a new selection (the point-cloud object
// rebuilds its particle set-up from it).
class TextureValueDelegate {
public:
    virtual ~TextureValueDelegate() = default;
    virtual void textureSourceWillChange(const TextureSource& newSource) = 0;
};

}  // namespace quillora
