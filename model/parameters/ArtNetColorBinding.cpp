#include "model/parameters/ArtNetColorBinding.h"

#include "platform/coding/Codable.h"

namespace quillora {

std::string_view ArtNetColorBinding::rawValue(ArtNetColorModel model) {
    switch (model) {
        case ArtNetColorModel::hsv: return "hsv";
        case ArtNetColorModel::rgb: return "rgb";
        case ArtNetColorModel::hsl: return "hsl";
    }
    return "hsv";
}

std::optional<ArtNetColorModel> ArtNetColorBinding::modelFromRawValue(std::string_view text) {
    for (ArtNetColorModel model : {ArtNetColorModel::hsv, ArtNetColorModel::rgb, ArtNetColorModel::hsl})
        if (rawValue(model) == text) return model;
    return std::nullopt;
}

std::string_view ArtNetColorBinding::componentName(ArtNetColorModel model, int64_t component) {
    static constexpr std::string_view names[3][3] = {
        {"Hue", "Sat", "Val"}, {"Red", "Green", "Blue"}, {"Hue", "Sat", "Light"}};
    if (component < 0 || component > 2) return "?";
    return names[static_cast<size_t>(model)][component];
}

ArtNetColorBinding ArtNetColorBinding::decode(const Decoder& decoder) {
    KeyedDecodingContainer container = decoder.container();
    std::string text = container.decode<std::string>("model");
    auto model = modelFromRawValue(text);
    if (!model)
        throw DecodingError::dataCorruptedForKey(
            "model", container, "Cannot initialize ArtNetColorModel from invalid String value " + text);
    return ArtNetColorBinding{*model, container.decode<int64_t>("component")};
}

void ArtNetColorBinding::encode(Encoder& encoder) const {
    KeyedEncodingContainer container = encoder.container();
    container.encode("model", rawValue(model));
    container.encode("component", component);
}

}  // namespace quillora
