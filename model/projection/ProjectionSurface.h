#pragma once

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/coding/CodingFwd.h"
#include "platform/observe/ObservableObject.h"
#include "platform/uuid/UUID.h"

namespace quillora {

class MappedQuad;
class Track;

// The projection-mapping layer of a project: its quads in drawing order. Edited on the main
// thread; every edit publishes the list whole, and the render thread rebuilds its per-track index
// from that published list and the quads' own render-side copies only.
class ProjectionSurface : public ObservableObject {
public:
    using QuadList = std::vector<std::shared_ptr<MappedQuad>>;

    ProjectionSurface();
    ~ProjectionSurface() override;

    const QuadList& quads() const { return quads_; }
    void setQuads(QuadList quads);

    // "Quad n" (n = count + 1) when no name is given; each new quad a 0.35 square placed 0.05
    // further right and down than the one before.
    std::shared_ptr<MappedQuad> addQuad(std::optional<std::string> name = std::nullopt);
    void removeQuad(const UUID& id);
    std::shared_ptr<MappedQuad> quadForTrack(const UUID& trackID) const;
    // Older per-track corner pins become quads, once per track.
    void migrateTrackMappings(const std::vector<std::shared_ptr<Track>>& tracks);

    // Render thread, once per frame: the per-track index from the published list.
    void updateRenderCache();
    // Render thread: the quads of a track from the last updateRenderCache, in surface order.
    const QuadList& quadsForTrack(const UUID& trackID) const;

    // "quads", absent meaning none; a quad that cannot be read is dropped with a log line, the
    // others stay; at most limits::maximumProjectionQuads are read.
    static std::shared_ptr<ProjectionSurface> decode(const Decoder& decoder);
    void encode(Encoder& encoder) const;

private:
    void publish();

    QuadList quads_;
    std::atomic<std::shared_ptr<const QuadList>> publishedQuads_;
    std::unordered_map<UUID, QuadList> cachedQuadsByTrackID_;
};

template <>
struct Coding<ProjectionSurface> {
    static std::string typeName() { return "ProjectionSurface"; }
    static std::shared_ptr<ProjectionSurface> decode(const Decoder& decoder) {
        return ProjectionSurface::decode(decoder);
    }
    static void encode(Encoder& encoder, const ProjectionSurface& surface) { surface.encode(encoder); }
};

}  // namespace quillora
