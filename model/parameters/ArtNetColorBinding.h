#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/coding/CodingFwd.h"

namespace quillora {

// Which colour component of three consecutive Art-Net channels a mapped parameter follows.
// Kept with the mapping record; the Art-Net input computes the component.
struct ArtNetColorBinding {
    enum class ArtNetColorModel : uint8_t { hsv, rgb, hsl };

    ArtNetColorModel model = ArtNetColorModel::hsv;
    int64_t component = 0;  // 0 to 2 within the model

    static std::string_view rawValue(ArtNetColorModel model);
    static std::optional<ArtNetColorModel> modelFromRawValue(std::string_view rawValue);
    // "Hue", "Sat", "Val" for hsv; "Red", "Green", "Blue" for rgb; "Hue", "Sat", "Light" for
    // hsl; "?" for a component outside 0 to 2.
    static std::string_view componentName(ArtNetColorModel model, int64_t component);

    // Keys "model" (its string; any other string fails) and "component"; both required.
    static ArtNetColorBinding decode(const Decoder& decoder);
    void encode(Encoder& encoder) const;

    friend bool operator==(const ArtNetColorBinding&, const ArtNetColorBinding&) = default;
};

using ArtNetColorModel = ArtNetColorBinding::ArtNetColorModel;

}  // namespace quillora
