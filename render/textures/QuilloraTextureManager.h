#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "platform/uuid/UUID.h"

namespace quillora {
namespace gpu {
class ImageBuffer;
class Texture;
}  // namespace gpu

// Where the images produced during a frame are published so other parts of the render pass can
// read them by identity: track outputs, tapped effect and chain outputs, camera frames, the
// fluid's 3-D texture, the projection output and its quad mask, and chains embedded as texture
// sources (rendered at most once per frame and input). Every operation takes the one lock, which
// is a leaf: nothing is called out while holding it.
class QuilloraTextureManager {
public:
    using Image = std::shared_ptr<gpu::ImageBuffer>;
    using GPUTexture = std::shared_ptr<gpu::Texture>;

    struct EmbeddedChainKey {
        UUID chainID;
        const void* input = nullptr;  // identity of the input image, or none
        bool operator==(const EmbeddedChainKey&) const = default;
    };

    static QuilloraTextureManager& shared();
    QuilloraTextureManager() = default;

    // Track and source images.
    void setTexture(const UUID& id, Image image);
    Image texture(const UUID& id);  // records a read at the render clock's now
    Image peekTexture(const UUID& id);
    bool isSourceRecentlyRead(const UUID& id);

    // Position textures: nothing writes them, so readers find none.
    void setPositionTexture(const UUID& id, Image image);
    Image positionTexture(const UUID& id);

    // High-precision consumers.
    void addHighPrecisionConsumer(const UUID& sourceID, const UUID& consumerID);
    void removeHighPrecisionConsumer(const UUID& sourceID, const UUID& consumerID);
    void removeHighPrecisionConsumerEverywhere(const UUID& consumerID);
    bool hasHighPrecisionConsumers(const UUID& sourceID);

    // Taps: effect and chain outputs that texture parameters read.
    void subscribeTap(const UUID& id);
    void unsubscribeTap(const UUID& id);
    bool hasTapSubscribers(const UUID& id);
    void setTapTexture(const UUID& id, Image image);
    Image tapTexture(const UUID& id);
    void removeTap(const UUID& id);

    // Other kinds.
    void setFluid3DTexture(const UUID& id, GPUTexture texture);
    GPUTexture fluid3DTexture(const UUID& id);
    void setCameraTexture(const std::string& deviceID, Image image);
    Image cameraDepthTexture(const std::string& deviceID);
    void setProjectionOutputTexture(Image image);
    Image projectionOutputTexture();
    void setProjectionQuadMaskTexture(Image image);
    Image projectionQuadMaskTexture();

    // Embedded chains: a per-frame cache, emptied at the start of every frame. The cache holds each
    // input until then, so no new image can take a cached input's address within the frame.
    Image embeddedChainRender(const UUID& chainID, const Image& input);
    void setEmbeddedChainRender(const UUID& chainID, const Image& input, Image image);
    void clearEmbeddedChainRenders();

private:
    Image takeTap(const UUID& id);  // caller holds the lock

    struct EmbeddedChainKeyHash {
        size_t operator()(const EmbeddedChainKey& key) const;
    };
    struct EmbeddedChainRender {
        Image input;  // keeps the key's address taken
        Image render;
    };

    std::mutex lock_;
    std::unordered_map<UUID, Image> textures_;
    std::unordered_map<UUID, Image> positionTextures_;
    std::unordered_map<UUID, std::unordered_set<UUID>> highPrecisionConsumers_;
    std::unordered_map<UUID, double> sourceReadTimes_;
    std::unordered_map<UUID, GPUTexture> fluid3DTextures_;
    std::unordered_map<std::string, Image> cameraTextures_;
    std::unordered_map<std::string, Image> cameraDepthTextures_;
    std::unordered_map<UUID, Image> taps_;
    std::unordered_map<UUID, int64_t> tapSubscribers_;
    Image projectionOutputTexture_;
    Image projectionQuadMaskTexture_;
    std::unordered_map<EmbeddedChainKey, EmbeddedChainRender, EmbeddedChainKeyHash> embeddedChainRenders_;
};

}  // namespace quillora
