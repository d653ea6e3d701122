#include "model/projection/ProjectionSurface.h"

#include <algorithm>

#include "model/projection/MappedQuad.h"
#include "model/track/Track.h"
#include "model/track/TrackMapping.h"
#include "platform/coding/Codable.h"
#include "platform/coding/StoredLimits.h"
#include "platform/coding/StoredLists.h"

namespace quillora {

ProjectionSurface::ProjectionSurface() : publishedQuads_(std::make_shared<const QuadList>()) {}

ProjectionSurface::~ProjectionSurface() = default;

void ProjectionSurface::publish() { publishedQuads_.store(std::make_shared<const QuadList>(quads_)); }

void ProjectionSurface::setQuads(QuadList quads) {
    objectWillChange.emit();
    quads_ = std::move(quads);
    publish();
}

std::shared_ptr<MappedQuad> ProjectionSurface::addQuad(std::optional<std::string> name) {
    const size_t n = quads_.size();
    auto quad = std::make_shared<MappedQuad>();
    quad->name = name ? std::move(*name) : "Quad " + std::to_string(n + 1);
    const double g = static_cast<double>(n) * 0.05;
    const double a = 0.1 + g;
    const double b = 0.45 + g;
    quad->topLeft = {a, a};
    quad->topRight = {b, a};
    quad->bottomRight = {b, b};
    quad->bottomLeft = {a, b};
    quad->syncRenderCopies();
    objectWillChange.emit();
    quads_.push_back(quad);
    publish();
    return quad;
}

void ProjectionSurface::removeQuad(const UUID& id) {
    objectWillChange.emit();
    std::erase_if(quads_, [&id](const std::shared_ptr<MappedQuad>& quad) { return quad->id == id; });
    publish();
}

std::shared_ptr<MappedQuad> ProjectionSurface::quadForTrack(const UUID& trackID) const {
    for (const auto& quad : quads_)
        if (std::find(quad->assignedTrackIDs.begin(), quad->assignedTrackIDs.end(), trackID) !=
            quad->assignedTrackIDs.end())
            return quad;
    return nullptr;
}

void ProjectionSurface::migrateTrackMappings(const std::vector<std::shared_ptr<Track>>& tracks) {
    bool added = false;
    for (const auto& track : tracks) {
        if (!track || quadForTrack(track->id)) continue;
        const auto& mapping = track->outputMapping();
        if (!mapping || !mapping->snapshot().enabled) continue;
        auto quad = MappedQuad::initFromTrackMapping(*mapping, track->name.get());
        quad->assignedTrackIDs = {track->id};
        quad->syncRenderCopies();
        if (!added) objectWillChange.emit();
        added = true;
        quads_.push_back(std::move(quad));
    }
    if (added) publish();
}

void ProjectionSurface::updateRenderCache() {
    // Only what the main thread published: the list as of its last edit, each quad's last copies.
    std::shared_ptr<const QuadList> quads = publishedQuads_.load();
    std::unordered_map<UUID, QuadList> byTrack;
    for (const auto& quad : *quads) {
        auto copies = quad->renderCopies();
        for (const UUID& trackID : copies->assignedTrackIDs) {
            QuadList& list = byTrack[trackID];
            // A track listed twice on one quad draws that quad once.
            if (list.empty() || list.back() != quad) list.push_back(quad);
        }
    }
    cachedQuadsByTrackID_ = std::move(byTrack);
}

const ProjectionSurface::QuadList& ProjectionSurface::quadsForTrack(const UUID& trackID) const {
    static const QuadList none;
    auto found = cachedQuadsByTrackID_.find(trackID);
    return found == cachedQuadsByTrackID_.end() ? none : found->second;
}

std::shared_ptr<ProjectionSurface> ProjectionSurface::decode(const Decoder& decoder) {
    auto container = decoder.container();
    auto surface = std::make_shared<ProjectionSurface>();
    if (auto quads = decodeEachIfPresent<std::shared_ptr<MappedQuad>>(container, "quads", limits::maximumProjectionQuads)) {
        surface->quads_ = std::move(*quads);
        surface->publish();
    }
    return surface;
}

void ProjectionSurface::encode(Encoder& encoder) const {
    auto container = encoder.container();
    auto list = container.nestedUnkeyedContainer("quads");
    for (const auto& quad : quads_) list.encode(*quad);
}

}  // namespace quillora
