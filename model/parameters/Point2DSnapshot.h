#pragma once

#include "model/parameters/FloatSnapshot.h"
#include "platform/coding/CodingFwd.h"

namespace quillora {

class Point2DValue;

// A point's two coordinates, each with its own mapping and modulators.
struct Point2DSnapshot {
    FloatSnapshot x;
    FloatSnapshot y;

    static Point2DSnapshot capture(Point2DValue& point);
    void apply(Point2DValue& point) const;

    static Point2DSnapshot decode(const Decoder& decoder);
    void encode(Encoder& encoder) const;
};

}  // namespace quillora
