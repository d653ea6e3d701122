#pragma once

#include <string>
#include <variant>
#include <vector>

#include "platform/coding/CodingFwd.h"
#include "platform/uuid/UUID.h"

namespace quillora {

// A point normalized to the output or drawing area: (0, 0) top-left, (1, 1) bottom-right, y down.
// Stored as [x, y].
struct NormalizedPoint {
    double x = 0;
    double y = 0;
    friend bool operator==(const NormalizedPoint&, const NormalizedPoint&) = default;
    static NormalizedPoint decode(const Decoder& decoder);
    void encode(Encoder& encoder) const;
};

// One hand-drawn mask region.
struct MaskShape {
    enum class Kind { ellipse, polygon, freehand };

    // A path in drawing coordinates, as the canvas and the editing overlays draw it.
    struct MoveTo { NormalizedPoint point; };
    struct LineTo { NormalizedPoint point; };
    struct QuadCurveTo { NormalizedPoint control; NormalizedPoint point; };
    struct Circle { NormalizedPoint center; double radius = 0; };
    struct Close {};
    using PathElement = std::variant<MoveTo, LineTo, QuadCurveTo, Circle, Close>;
    using Path = std::vector<PathElement>;

    UUID id = UUID::random();
    Kind kind = Kind::polygon;
    std::vector<NormalizedPoint> points;

    // Each point mapped into the rectangle, then buildPath.
    Path pathInRect(double minX, double minY, double width, double height) const;
    // Too few points give an empty path; an ellipse is a circle about the first point through the
    // second, further points ignored.
    static Path buildPath(Kind kind, const std::vector<NormalizedPoint>& mapped);

    // "id", "kind" ({"polygon": {}} and so on) and "points", all required; at most
    // limits::maximumMaskPoints points.
    static MaskShape decode(const Decoder& decoder);
    void encode(Encoder& encoder) const;
};

template <>
struct Coding<MaskShape::Kind> {
    static std::string typeName() { return "Kind"; }
    static MaskShape::Kind decode(const Decoder& decoder);
    static void encode(Encoder& encoder, MaskShape::Kind kind);
};

}  // namespace quillora
