#include "model/projection/MaskShape.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "platform/coding/Codable.h"
#include "platform/coding/StoredLimits.h"
#include "platform/coding/StoredLists.h"

namespace quillora {

namespace {

constexpr const char* kindNames[] = {"ellipse", "polygon", "freehand"};

NormalizedPoint midpoint(NormalizedPoint a, NormalizedPoint b) { return {(a.x + b.x) * 0.5, (a.y + b.y) * 0.5}; }

}  // namespace

NormalizedPoint NormalizedPoint::decode(const Decoder& decoder) {
    auto container = decoder.unkeyedContainer();
    if (container.count() != 2)
        throw DecodingError::dataCorrupted(container, "Expected two numbers (x, y) but found " +
                                                          std::to_string(container.count()) + ".");
    NormalizedPoint point;
    point.x = container.decode<double>();
    point.y = container.decode<double>();
    return point;
}

void NormalizedPoint::encode(Encoder& encoder) const {
    auto container = encoder.unkeyedContainer();
    container.encode(x);
    container.encode(y);
}

MaskShape::Path MaskShape::pathInRect(double minX, double minY, double width, double height) const {
    std::vector<NormalizedPoint> mapped;
    mapped.reserve(points.size());
    for (const NormalizedPoint& p : points) mapped.push_back({minX + p.x * width, minY + p.y * height});
    return buildPath(kind, mapped);
}

MaskShape::Path MaskShape::buildPath(Kind kind, const std::vector<NormalizedPoint>& p) {
    Path path;
    const size_t n = p.size();
    switch (kind) {
    case Kind::ellipse:
        if (n < 2) return path;
        path.push_back(Circle{p[0], std::hypot(p[1].x - p[0].x, p[1].y - p[0].y)});
        return path;
    case Kind::polygon:
        if (n == 0) return path;
        path.push_back(MoveTo{p[0]});
        for (size_t i = 1; i < n; ++i) path.push_back(LineTo{p[i]});
        path.push_back(Close{});
        return path;
    case Kind::freehand:
        if (n == 0) return path;
        path.push_back(MoveTo{p[0]});
        if (n == 1) return path;
        if (n == 2) {
            path.push_back(LineTo{p[1]});
            return path;
        }
        for (size_t i = 1; i + 1 < n; ++i) path.push_back(QuadCurveTo{p[i], midpoint(p[i], p[i + 1])});
        path.push_back(LineTo{p[n - 1]});
        return path;
    }
    return path;
}

MaskShape MaskShape::decode(const Decoder& decoder) {
    auto container = decoder.container();
    MaskShape shape;
    shape.id = container.decode<UUID>("id");
    shape.kind = container.decode<Kind>("kind");
    if (container.contains("points") &&
        container.nestedUnkeyedContainer("points").count() > limits::maximumMaskPoints)
        throw DecodingError::dataCorruptedForKey("points", container, "A mask has more points than its cap");
    shape.points = container.decode<std::vector<NormalizedPoint>>("points");
    return shape;
}

void MaskShape::encode(Encoder& encoder) const {
    auto container = encoder.container();
    container.encode("id", id);
    container.encode("kind", kind);
    container.encode("points", points);
}

MaskShape::Kind Coding<MaskShape::Kind>::decode(const Decoder& decoder) {
    auto container = decoder.container();
    std::vector<std::string> keys = container.allKeys();
    if (keys.size() == 1)
        for (size_t i = 0; i < std::size(kindNames); ++i)
            if (keys[0] == kindNames[i]) return static_cast<MaskShape::Kind>(i);
    throw DecodingError::typeMismatch("Kind", container, "Invalid number of keys found, expected one.");
}

void Coding<MaskShape::Kind>::encode(Encoder& encoder, MaskShape::Kind kind) {
    auto container = encoder.container();
    container.encode(kindNames[static_cast<size_t>(kind)], nlohmann::json::object());
}

}  // namespace quillora
