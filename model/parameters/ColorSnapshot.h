#pragma once

#include "model/parameters/FloatSnapshot.h"
#include "platform/coding/CodingFwd.h"

namespace quillora {

class ColorValue;

// A colour's hue, saturation and value, each with its own mapping and modulators; the
// intensity is not kept.
struct ColorSnapshot {
    FloatSnapshot h;
    FloatSnapshot s;
    FloatSnapshot v;

    static ColorSnapshot capture(ColorValue& color);
    void apply(ColorValue& color) const;

    static ColorSnapshot decode(const Decoder& decoder);
    void encode(Encoder& encoder) const;
};

}  // namespace quillora
