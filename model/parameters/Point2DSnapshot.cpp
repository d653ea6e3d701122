#include "model/parameters/Point2DSnapshot.h"

#include "model/values/FloatValue.h"
#include "model/values/Point2DValue.h"
#include "platform/coding/Codable.h"

namespace quillora {

Point2DSnapshot Point2DSnapshot::capture(Point2DValue& point) {
    return Point2DSnapshot{FloatSnapshot::capture(*point.x()), FloatSnapshot::capture(*point.y())};
}

void Point2DSnapshot::apply(Point2DValue& point) const {
    x.apply(*point.x());
    y.apply(*point.y());
}

Point2DSnapshot Point2DSnapshot::decode(const Decoder& decoder) {
    KeyedDecodingContainer container = decoder.container();
    Point2DSnapshot snapshot;
    snapshot.x = container.decode<FloatSnapshot>("x");
    snapshot.y = container.decode<FloatSnapshot>("y");
    return snapshot;
}

void Point2DSnapshot::encode(Encoder& encoder) const {
    KeyedEncodingContainer container = encoder.container();
    container.encode("x", x);
    container.encode("y", y);
}

}  // namespace quillora
