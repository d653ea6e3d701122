#include "model/parameters/ColorSnapshot.h"

#include "model/values/ColorValue.h"
#include "model/values/FloatValue.h"
#include "platform/coding/Codable.h"

namespace quillora {

ColorSnapshot ColorSnapshot::capture(ColorValue& color) {
    return ColorSnapshot{FloatSnapshot::capture(*color.h()), FloatSnapshot::capture(*color.s()),
                         FloatSnapshot::capture(*color.v())};
}

void ColorSnapshot::apply(ColorValue& color) const {
    h.apply(*color.h());
    s.apply(*color.s());
    v.apply(*color.v());
}

ColorSnapshot ColorSnapshot::decode(const Decoder& decoder) {
    KeyedDecodingContainer container = decoder.container();
    ColorSnapshot snapshot;
    snapshot.h = container.decode<FloatSnapshot>("h");
    snapshot.s = container.decode<FloatSnapshot>("s");
    snapshot.v = container.decode<FloatSnapshot>("v");
    return snapshot;
}

void ColorSnapshot::encode(Encoder& encoder) const {
    KeyedEncodingContainer container = encoder.container();
    container.encode("h", h);
    container.encode("s", s);
    container.encode("v", v);
}

}  // namespace quillora
