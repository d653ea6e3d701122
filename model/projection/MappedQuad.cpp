#include "model/projection/MappedQuad.h"

#include <cmath>

#include "model/track/TrackMapping.h"
#include "platform/coding/Codable.h"
#include "platform/coding/StoredLimits.h"
#include "platform/coding/StoredLists.h"

namespace quillora {

namespace {

NormalizedPoint fromMapping(const TrackMapping::Point& point) { return {point.x, point.y}; }

}  // namespace

MappedQuad::MappedQuad() : MappedQuad(UUID::random()) {}

MappedQuad::MappedQuad(UUID id) : id(id), renderCopies_(std::make_shared<const RenderCopies>()) {}

MappedQuad::~MappedQuad() = default;

std::shared_ptr<MappedQuad> MappedQuad::initFromTrackMapping(const TrackMapping& mapping, std::string name) {
    auto quad = std::make_shared<MappedQuad>();
    const TrackMapping::Snapshot& values = mapping.snapshot();
    quad->name = std::move(name);
    quad->topLeft = fromMapping(values.topLeft);
    quad->topRight = fromMapping(values.topRight);
    quad->bottomRight = fromMapping(values.bottomRight);
    quad->bottomLeft = fromMapping(values.bottomLeft);
    quad->testPattern = values.testPattern;
    quad->syncRenderCopies();
    return quad;
}

void MappedQuad::setMasks(std::vector<MaskShape> masks) {
    objectWillChange.emit();
    masks_ = std::move(masks);
    syncRenderCopies();
}

void MappedQuad::syncRenderCopies() {
    auto copies = std::make_shared<RenderCopies>();
    copies->topLeft = topLeft;
    copies->topRight = topRight;
    copies->bottomRight = bottomRight;
    copies->bottomLeft = bottomLeft;
    copies->testPattern = testPattern;
    copies->includeInQuadMask = includeInQuadMask;
    copies->assignedTrackIDs = assignedTrackIDs;
    copies->rotation = rotation;
    copies->mirrorH = mirrorH;
    copies->mirrorV = mirrorV;
    copies->contentFit = contentFit;
    copies->contentOffsetX = contentOffsetX;
    copies->contentOffsetY = contentOffsetY;
    copies->subtractOtherQuads = subtractOtherQuads;
    copies->masks = masks_;
    renderCopies_.store(std::move(copies));
}

NormalizedPoint MappedQuad::centroid() const {
    return {(topLeft.x + topRight.x + bottomRight.x + bottomLeft.x) * 0.25,
            (topLeft.y + topRight.y + bottomRight.y + bottomLeft.y) * 0.25};
}

NormalizedPoint MappedQuad::corner(int index) const {
    switch (index) {
    case 0: return topLeft;
    case 1: return topRight;
    case 2: return bottomRight;
    default: return bottomLeft;
    }
}

void MappedQuad::setCorner(int index, NormalizedPoint point) {
    objectWillChange.emit();
    switch (index) {
    case 0: topLeft = point; break;
    case 1: topRight = point; break;
    case 2: bottomRight = point; break;
    default: bottomLeft = point; break;
    }
    syncRenderCopies();
}

void MappedQuad::resetCorners() {
    objectWillChange.emit();
    topLeft = {0.1, 0.1};
    topRight = {0.9, 0.1};
    bottomRight = {0.9, 0.9};
    bottomLeft = {0.1, 0.9};
    contentOffsetX = 0;
    contentOffsetY = 0;
    syncRenderCopies();
}

void MappedQuad::applyGeometry(const GeometrySnapshot& snapshot) {
    objectWillChange.emit();
    topLeft = snapshot.topLeft;
    topRight = snapshot.topRight;
    bottomRight = snapshot.bottomRight;
    bottomLeft = snapshot.bottomLeft;
    syncRenderCopies();
}

void MappedQuad::translate(const GeometrySnapshot& from, double dx, double dy) {
    auto moved = [dx, dy](NormalizedPoint p) { return NormalizedPoint{p.x + dx, p.y + dy}; };
    applyGeometry({moved(from.topLeft), moved(from.topRight), moved(from.bottomRight), moved(from.bottomLeft)});
}

void MappedQuad::rotate(const GeometrySnapshot& from, double angle, NormalizedPoint pivot) {
    const double s = std::sin(angle);
    const double c = std::cos(angle);
    auto turned = [&](NormalizedPoint p) {
        double dx = p.x - pivot.x;
        double dy = p.y - pivot.y;
        return NormalizedPoint{pivot.x + dx * c - dy * s, pivot.y + dx * s + dy * c};
    };
    applyGeometry({turned(from.topLeft), turned(from.topRight), turned(from.bottomRight), turned(from.bottomLeft)});
}

bool MappedQuad::isUntouchedAutoQuad() const {
    return autoCreatedCorners && *autoCreatedCorners == geometrySnapshot() && masks_.empty();
}

std::shared_ptr<MappedQuad> MappedQuad::decode(const Decoder& decoder) {
    auto container = decoder.container();
    std::shared_ptr<MappedQuad> quad(new MappedQuad(container.decode<UUID>("id")));
    quad->name = container.decode<std::string>("name");
    quad->topLeft = container.decode<NormalizedPoint>("topLeft");
    quad->topRight = container.decode<NormalizedPoint>("topRight");
    quad->bottomRight = container.decode<NormalizedPoint>("bottomRight");
    quad->bottomLeft = container.decode<NormalizedPoint>("bottomLeft");
    quad->masks_ = decodeEachIfPresent<MaskShape>(container, "masks", limits::maximumQuadMasks).value_or(
        std::vector<MaskShape>{});
    quad->testPattern = container.decodeIfPresent<bool>("testPattern").value_or(false);
    quad->rotation = container.decodeIfPresent<int64_t>("rotation").value_or(0);
    quad->mirrorH = container.decodeIfPresent<bool>("mirrorH").value_or(false);
    quad->mirrorV = container.decodeIfPresent<bool>("mirrorV").value_or(false);
    quad->contentFit = container.decodeIfPresent<ContentFit>("contentFit").value_or(ContentFit::stretch);
    quad->contentOffsetX = container.decodeIfPresent<double>("contentOffsetX").value_or(0);
    quad->contentOffsetY = container.decodeIfPresent<double>("contentOffsetY").value_or(0);
    quad->includeInQuadMask = container.decodeIfPresent<bool>("includeInQuadMask").value_or(true);
    quad->subtractOtherQuads = container.decodeIfPresent<bool>("subtractOtherQuads").value_or(false);
    if (auto ids = decodeBoundedListIfPresent<UUID>(container, "assignedTrackIDs", limits::maximumQuadAssignedTracks))
        quad->assignedTrackIDs = std::move(*ids);
    else if (auto legacy = container.decodeIfPresent<UUID>("assignedTrackID"))
        quad->assignedTrackIDs = {*legacy};
    quad->syncRenderCopies();
    return quad;
}

void MappedQuad::encode(Encoder& encoder) const {
    auto container = encoder.container();
    container.encode("id", id);
    container.encode("name", name);
    container.encode("topLeft", topLeft);
    container.encode("topRight", topRight);
    container.encode("bottomRight", bottomRight);
    container.encode("bottomLeft", bottomLeft);
    container.encode("masks", masks_);
    container.encode("assignedTrackIDs", assignedTrackIDs);
    container.encode("testPattern", testPattern);
    container.encode("includeInQuadMask", includeInQuadMask);
    container.encode("rotation", rotation);
    container.encode("mirrorH", mirrorH);
    container.encode("mirrorV", mirrorV);
    container.encode("contentFit", contentFit);
    container.encode("contentOffsetX", contentOffsetX);
    container.encode("contentOffsetY", contentOffsetY);
    container.encode("subtractOtherQuads", subtractOtherQuads);
}

MappedQuad::ContentFit Coding<MappedQuad::ContentFit>::decode(const Decoder& decoder) {
    std::string text = decoder.singleValueContainer().decode<std::string>();
    if (text == "stretch") return MappedQuad::ContentFit::stretch;
    if (text == "fill") return MappedQuad::ContentFit::fill;
    throw DecodingError::dataCorrupted(decoder, "Cannot initialize ContentFit from invalid String value " + text);
}

void Coding<MappedQuad::ContentFit>::encode(Encoder& encoder, MappedQuad::ContentFit fit) {
    encoder.singleValueContainer().encode(std::string(fit == MappedQuad::ContentFit::fill ? "fill" : "stretch"));
}

}  // namespace quillora
