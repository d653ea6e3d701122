#pragma once

#include <optional>
#include <string>

#include "model/values/TextureSource.h"
#include "platform/coding/CodingFwd.h"

namespace quillora {

// The vision tracker's settings as a project keeps them. A plain value: the tracker writes one
// into the open project while its window is open and applies the project's record when a
// project opens.
struct VisionState {
    // How one subject is picked when the tracker sees several.
    enum class Target { mostStable, largest, leftmost, rightmost };

    bool enableFace = false;
    bool enableFaceLandmarks = false;
    bool enableHand = false;
    bool enableBody = false;
    float smoothing = 0.6f;
    // The older form of invertX, kept for records that lack it.
    bool flipX = false;
    bool mirrorOutput = true;
    // "medium" or "high".
    std::string quality = "high";
    // The tracker reads a texture instead of a camera.
    bool isTrackMode = false;
    // UUID text of the source track; the older form of textureSource.
    std::optional<std::string> trackSourceID;
    std::optional<TextureSource> textureSource;
    std::optional<std::string> selectedCameraID;
    std::optional<bool> invertX;
    // "mostStable", "largest", "leftmost" or "rightmost" as written; anything else applies as
    // the first.
    std::optional<std::string> target;

    // The record the tracker applies when it is reset: the fresh record with invertX false.
    static const VisionState& defaultState();

    // The stored texture source, else the track named by trackSourceID when that is UUID text,
    // else the input texture.
    TextureSource resolvedTextureSource() const;
    // What applying the record sets: invertX, or for older records NOT(isTrackMode XOR flipX).
    bool appliedInvertX() const;
    Target appliedTarget() const;
    // Medium only for the text "medium"; any other text counts as high.
    bool appliesHighQuality() const { return quality != "medium"; }

    static const char* targetName(Target target);
    // flipX as a record written from the tracker carries it.
    static bool flipXFor(bool isTrackMode, bool invertX) { return !(isTrackMode != invertX); }

    // The first nine keys are required; the last five are written only when they hold a value
    // and read as none when missing. Other keys are ignored.
    static VisionState decode(const Decoder& decoder);
    void encode(Encoder& encoder) const;

    friend bool operator==(const VisionState&, const VisionState&) = default;
};

}  // namespace quillora
