#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/coding/CodingFwd.h"
#include "platform/uuid/UUID.h"

namespace quillora {

class Chain;
class MappableParameter;
class Project;
class Track;

// The object an effect slot's renderer holds for every kind but a nested slot, a nested chain
// and `empty`: a GIF, video, shader, camera or other renderer. Engines implement it and
// register a reader per stored kind name (RendererPayloadRegistry); a kind without a reader
// is kept as its stored form (StoredRendererPayload).
//
// Main thread unless said otherwise.
class RendererPayload {
public:
    virtual ~RendererPayload() = default;

    // The payload's identifier; none for the kinds that have none (feedback, layer transform).
    virtual std::optional<UUID> id() const = 0;
    // The display name of the slot showing it.
    virtual std::string name() const = 0;
    // The payload's stored form (the value under "_0").
    virtual void encode(Encoder& encoder) const = 0;

    // Live inputs: wake and put to sleep (video players, cameras, network receivers).
    virtual void start() {}
    virtual void stop() {}
    // Releases every GPU resource; the payload shows nothing afterwards.
    virtual void tearDown() {}
    // Drops compiled shader scenes; they are built again on next use.
    virtual void releaseShaderScenes() {}
    // Fresh identifiers for every value the payload owns, its parameters included.
    virtual void regenerateIDs() {}
    // The mappable values of the payload, in parameter order.
    virtual std::vector<std::shared_ptr<MappableParameter>> mappableParameters() const { return {}; }

    // Render thread, inside the frame, before the slot renders: brings the payload's per-frame
    // values up to date (a media selection and then its crossfader, shader parameters, GPU
    // effect values; a capturer's triggers only when a track is given). The slot calls it for
    // the kinds gif, externalVideo, image, text, isf, gpuEffect and capturer; track and chain
    // may be null. Reads only render-side copies and must not allocate per frame.
    virtual void updateRenderValues(Track* /*track*/, Project* /*project*/, Chain* /*chain*/) {}
};

}  // namespace quillora
