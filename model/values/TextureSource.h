#pragma once

#include <cstdint>
#include <string>

#include "platform/coding/CodingFwd.h"
#include "platform/uuid/UUID.h"

namespace quillora {

// Where a texture input takes its image from: a kind, with a track, chain or effect slot id or
// a capture device identifier for the kinds that name one. A plain value; two sources are equal
// when they have the same kind and equal payloads.
class TextureSource {
public:
    enum class Kind : uint8_t {
        track,               // a track's output of the frame
        fluidVolume,         // a track's 3-D fluid volume
        embeddedChain,       // an offscreen chain of the project rendered on the input
        cameraDepth,         // a camera's depth map
        effectOutput,        // the captured output of one effect slot (a registry tap)
        chainOutput,         // the captured output of one chain (a registry tap)
        inputTexture,        // the texture handed to the resolution
        projectionOutput,    // the projection surface's output
        projectionQuadMask,  // the projection surface's quad mask
    };

    static TextureSource track(const UUID& trackId) { return TextureSource(Kind::track, trackId); }
    static TextureSource fluidVolume(const UUID& trackId) { return TextureSource(Kind::fluidVolume, trackId); }
    static TextureSource embeddedChain(const UUID& chainId) { return TextureSource(Kind::embeddedChain, chainId); }
    static TextureSource cameraDepth(std::string deviceIdentifier);
    static TextureSource effectOutput(const UUID& effectId) { return TextureSource(Kind::effectOutput, effectId); }
    static TextureSource chainOutput(const UUID& chainId) { return TextureSource(Kind::chainOutput, chainId); }
    static TextureSource inputTexture() { return TextureSource(Kind::inputTexture, UUID()); }
    static TextureSource projectionOutput() { return TextureSource(Kind::projectionOutput, UUID()); }
    static TextureSource projectionQuadMask() { return TextureSource(Kind::projectionQuadMask, UUID()); }

    Kind kind() const { return kind_; }
    // The track, chain or effect slot id of the kinds that carry one; nil otherwise.
    const UUID& id() const { return id_; }
    // The capture device identifier of cameraDepth; empty otherwise.
    const std::string& deviceIdentifier() const { return deviceIdentifier_; }
    // effectOutput and chainOutput: the registry captures them only while someone subscribes.
    bool isTap() const { return kind_ == Kind::effectOutput || kind_ == Kind::chainOutput; }

    friend bool operator==(const TextureSource&, const TextureSource&) = default;

    // Payload kinds as {"track": {"_0": id}}, the others as their bare name. Reading is
    // tolerant: the first payload key that reads wins (the older "trackPosition" reads as
    // track), an object without one and any string but the two projection names read as
    // inputTexture; any other JSON kind fails.
    static TextureSource decode(const Decoder& decoder);
    void encode(Encoder& encoder) const;

private:
    TextureSource(Kind kind, const UUID& id) : kind_(kind), id_(id) {}

    Kind kind_;
    UUID id_;
    std::string deviceIdentifier_;
};

}  // namespace quillora
