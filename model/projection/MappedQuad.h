#pragma once

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/projection/MaskShape.h"
#include "platform/coding/CodingFwd.h"
#include "platform/observe/ObservableObject.h"
#include "platform/uuid/UUID.h"

namespace quillora {

class TrackMapping;

// One quad of the projection surface: four corners normalized to the output (y down), how the
// content is fitted into it, its masks and the tracks drawn into it. Edited on the main thread;
// every edit ends with syncRenderCopies, which publishes one immutable copy that the render
// thread reads whole (renderCopies), never the published members.
class MappedQuad : public ObservableObject {
public:
    enum class ContentFit { stretch, fill };
    static constexpr ContentFit allContentFits[] = {ContentFit::stretch, ContentFit::fill};

    struct GeometrySnapshot {
        NormalizedPoint topLeft;
        NormalizedPoint topRight;
        NormalizedPoint bottomRight;
        NormalizedPoint bottomLeft;
        friend bool operator==(const GeometrySnapshot&, const GeometrySnapshot&) = default;
    };

    // What the render passes read.
    struct RenderCopies {
        NormalizedPoint topLeft{0.1, 0.1};
        NormalizedPoint topRight{0.9, 0.1};
        NormalizedPoint bottomRight{0.9, 0.9};
        NormalizedPoint bottomLeft{0.1, 0.9};
        bool testPattern = false;
        bool includeInQuadMask = true;
        std::vector<UUID> assignedTrackIDs;
        int64_t rotation = 0;
        bool mirrorH = false;
        bool mirrorV = false;
        ContentFit contentFit = ContentFit::stretch;
        double contentOffsetX = 0;
        double contentOffsetY = 0;
        bool subtractOtherQuads = false;
        std::vector<MaskShape> masks;
    };

    MappedQuad();
    ~MappedQuad() override;
    // A track's corner pin as a quad: its corners and test pattern, no tracks assigned.
    static std::shared_ptr<MappedQuad> initFromTrackMapping(const TrackMapping& mapping, std::string name);

    const UUID id;
    std::string name = "Quad";
    NormalizedPoint topLeft{0.1, 0.1};
    NormalizedPoint topRight{0.9, 0.1};
    NormalizedPoint bottomRight{0.9, 0.9};
    NormalizedPoint bottomLeft{0.1, 0.9};
    std::vector<UUID> assignedTrackIDs;
    bool testPattern = false;
    bool includeInQuadMask = true;
    int64_t rotation = 0;
    bool mirrorH = false;
    bool mirrorV = false;
    ContentFit contentFit = ContentFit::stretch;
    double contentOffsetX = 0;
    double contentOffsetY = 0;
    bool subtractOtherQuads = false;
    // Set by the callers that create a quad for one track, to recognise it untouched later.
    std::optional<GeometrySnapshot> autoCreatedCorners;

    const std::vector<MaskShape>& masks() const { return masks_; }
    // Also pushes the masks to the render side.
    void setMasks(std::vector<MaskShape> masks);

    // Publishes the members above (masks included) as the render-side copy.
    void syncRenderCopies();
    // Any thread: the last published copy.
    std::shared_ptr<const RenderCopies> renderCopies() const { return renderCopies_.load(); }

    std::vector<NormalizedPoint> corners() const { return {topLeft, topRight, bottomRight, bottomLeft}; }
    NormalizedPoint centroid() const;
    // 0 top-left, 1 top-right, 2 bottom-right, any other index bottom-left.
    NormalizedPoint corner(int index) const;
    void setCorner(int index, NormalizedPoint point);
    // Default corners and no content offset; rotation, mirroring, fit, masks and tracks stay.
    void resetCorners();
    GeometrySnapshot geometrySnapshot() const { return {topLeft, topRight, bottomRight, bottomLeft}; }
    void applyGeometry(const GeometrySnapshot& snapshot);
    void translate(const GeometrySnapshot& from, double dx, double dy);
    // Radians about the pivot, in normalized coordinates; positive turns clockwise on screen.
    void rotate(const GeometrySnapshot& from, double angle, NormalizedPoint pivot);
    bool isUntouchedAutoQuad() const;

    // Required "id", "name" and the four corners; a mask that cannot be read is dropped (with a
    // log line), its neighbours stay. "assignedTrackID" is read when "assignedTrackIDs" is absent.
    static std::shared_ptr<MappedQuad> decode(const Decoder& decoder);
    void encode(Encoder& encoder) const;

private:
    explicit MappedQuad(UUID id);

    std::vector<MaskShape> masks_;
    std::atomic<std::shared_ptr<const RenderCopies>> renderCopies_;
};

template <>
struct Coding<MappedQuad::ContentFit> {
    static std::string typeName() { return "ContentFit"; }
    static MappedQuad::ContentFit decode(const Decoder& decoder);
    static void encode(Encoder& encoder, MappedQuad::ContentFit fit);
};

template <>
struct Coding<MappedQuad> {
    static std::string typeName() { return "MappedQuad"; }
    static std::shared_ptr<MappedQuad> decode(const Decoder& decoder) { return MappedQuad::decode(decoder); }
    static void encode(Encoder& encoder, const MappedQuad& quad) { quad.encode(encoder); }
};

}  // namespace quillora
