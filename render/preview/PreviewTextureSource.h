#pragma once

#include <memory>

namespace quillora {
namespace gpu {
class ImageBuffer;
}

// What a preview can show of a renderer: the compositor offers its master output plus the cued
// track and the auditioned effect; a single-chain renderer only its latest output.
class PreviewTextureSource {
public:
    virtual ~PreviewTextureSource() = default;
    virtual std::shared_ptr<gpu::ImageBuffer> latestTexture() = 0;
    virtual std::shared_ptr<gpu::ImageBuffer> cueTexture() { return nullptr; }
    virtual std::shared_ptr<gpu::ImageBuffer> auditionTexture() { return nullptr; }
};

}  // namespace quillora
