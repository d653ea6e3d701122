#include "model/chain/ChainStateSnapshot.h"

#include <algorithm>
#include <climits>
#include <string_view>

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image.h>
#include <stb_image_write.h>

#include "model/values/BoolValue.h"
#include "model/values/playlists/FileBookmark.h"
#include "model/values/playlists/RasterImage.h"
#include "platform/coding/StoredLists.h"
#include "platform/coding/Codable.h"
#include "platform/coding/StoredLimits.h"
#include "platform/log/Log.h"

namespace quillora {
namespace {

// Thumbnails are small; a stored image beyond this is refused rather than decoded.
constexpr int maximumThumbnailSide = 8192;

std::shared_ptr<BoolValue> makeTrigger(std::shared_ptr<BoolValue> stored) {
    auto trigger = stored ? std::move(stored) : BoolValue::create(false);
    // Not part of the value's stored form, so it is set again after every read.
    trigger->isMomentary = true;
    return trigger;
}

template <class Value>
void remapDictionary(std::map<std::string, Value>& states, const std::map<std::string, std::string>& table,
                     bool byPrefix) {
    std::map<std::string, Value> rebuilt;
    for (auto& [key, value] : states) {
        std::string renamed = key;
        if (!byPrefix) {
            if (auto found = table.find(key); found != table.end()) renamed = found->second;
        } else if (size_t dot = key.find('.'); dot != std::string::npos) {
            if (auto found = table.find(key.substr(0, dot)); found != table.end())
                renamed = found->second + key.substr(dot);
        }
        rebuilt.emplace(std::move(renamed), std::move(value));
    }
    states = std::move(rebuilt);
}

}  // namespace

std::shared_ptr<ChainStateSnapshot> ChainStateSnapshot::create(EffectStates effectStates,
                                                               ParameterStates parameterStates,
                                                               ToggleStates toggleStates, ChoiceStates choiceStates,
                                                               std::optional<Bytes> thumbnailData) {
    auto snapshot = std::make_shared<ChainStateSnapshot>(Token{});
    snapshot->effectStates = std::move(effectStates);
    snapshot->parameterStates = std::move(parameterStates);
    snapshot->toggleStates = std::move(toggleStates);
    snapshot->choiceStates = std::move(choiceStates);
    snapshot->thumbnailData_ = std::move(thumbnailData);
    return snapshot;
}

ChainStateSnapshot::ChainStateSnapshot(Token) : trigger_(makeTrigger(nullptr)) {}

ChainStateSnapshot::~ChainStateSnapshot() = default;

std::optional<RasterImage> ChainStateSnapshot::thumbnailImage() const {
    if (!thumbnailData_ || thumbnailData_->empty()) return std::nullopt;
    const auto* bytes = reinterpret_cast<const stbi_uc*>(thumbnailData_->data());
    int length = static_cast<int>(std::min<size_t>(thumbnailData_->size(), INT_MAX));
    int width = 0, height = 0, channels = 0;
    if (!stbi_info_from_memory(bytes, length, &width, &height, &channels)) return std::nullopt;
    if (width <= 0 || height <= 0 || width > maximumThumbnailSide || height > maximumThumbnailSide) return std::nullopt;
    stbi_uc* pixels = stbi_load_from_memory(bytes, length, &width, &height, &channels, 4);
    if (!pixels) return std::nullopt;
    RasterImage image;
    image.width = width;
    image.height = height;
    image.pixels.assign(pixels, pixels + static_cast<size_t>(width) * height * 4);
    stbi_image_free(pixels);
    // PNG keeps straight alpha; the model's images are premultiplied.
    for (size_t i = 0; i < image.pixels.size(); i += 4) {
        unsigned alpha = image.pixels[i + 3];
        for (size_t c = 0; c < 3; ++c)
            image.pixels[i + c] = static_cast<uint8_t>((image.pixels[i + c] * alpha + 127) / 255);
    }
    return image;
}

void ChainStateSnapshot::setThumbnail(const RasterImage& image) {
    std::optional<Bytes> png = pngData(image);
    if (!png) return;
    objectWillChange.emit();
    thumbnailData_ = std::move(png);
}

std::optional<ChainStateSnapshot::Bytes> ChainStateSnapshot::pngData(const RasterImage& image) {
    if (image.isEmpty() || image.width > maximumThumbnailSide || image.height > maximumThumbnailSide)
        return std::nullopt;
    if (image.pixels.size() != static_cast<size_t>(image.width) * image.height * 4) return std::nullopt;
    std::vector<uint8_t> straight(image.pixels);
    for (size_t i = 0; i < straight.size(); i += 4) {
        unsigned alpha = straight[i + 3];
        if (alpha == 0 || alpha == 255) continue;
        for (size_t c = 0; c < 3; ++c)
            straight[i + c] = static_cast<uint8_t>(std::min(255u, (straight[i + c] * 255u + alpha / 2) / alpha));
    }
    Bytes png;
    auto append = [](void* context, void* data, int size) {
        auto* out = static_cast<Bytes*>(context);
        const auto* bytes = static_cast<const uint8_t*>(data);
        out->insert(out->end(), bytes, bytes + size);
    };
    if (!stbi_write_png_to_func(append, &png, image.width, image.height, 4, straight.data(), image.width * 4))
        return std::nullopt;
    if (png.empty()) return std::nullopt;
    return png;
}

void ChainStateSnapshot::remapKeys(const std::map<std::string, std::string>& table) {
    remapDictionary(parameterStates, table, false);
    remapDictionary(toggleStates, table, true);
    remapDictionary(choiceStates, table, true);
}

std::shared_ptr<ChainStateSnapshot> ChainStateSnapshot::decode(const Decoder& decoder) {
    KeyedDecodingContainer container = decoder.container();
    auto snapshot = std::make_shared<ChainStateSnapshot>(Token{});
    // Without its id the snapshot is nothing a chain can name; everything else it stores is
    // read element by element, and what cannot be read is left out.
    snapshot->id = container.decode<UUID>("id");
    snapshot->name = container.decodeLeniently<std::string>("name").value_or("");
    constexpr size_t cap = limits::maximumChainMappings;
    snapshot->effectStates =
        decodeEachEntryLeniently<EffectState>(container, "effectStates", cap).value_or(EffectStates{});
    snapshot->parameterStates =
        decodeEachEntryLeniently<float>(container, "parameterStates", cap).value_or(ParameterStates{});
    snapshot->toggleStates = decodeEachEntryLeniently<bool>(container, "toggleStates", cap).value_or(ToggleStates{});
    snapshot->choiceStates =
        decodeEachEntryLeniently<std::string>(container, "choiceStates", cap).value_or(ChoiceStates{});
    if (auto text = container.decodeLeniently<std::string>("thumbnailData")) {
        if (std::optional<std::string> bytes = FileBookmark::base64Decoded(*text))
            snapshot->thumbnailData_ = Bytes(bytes->begin(), bytes->end());
        else
            logf("[STORED] snapshot %s: thumbnail is not valid Base64, left out", snapshot->id.uuidString().c_str());
    }
    snapshot->trigger_ =
        makeTrigger(container.decodeLeniently<std::shared_ptr<BoolValue>>("trigger").value_or(nullptr));
    return snapshot;
}

void ChainStateSnapshot::encode(Encoder& encoder) const {
    KeyedEncodingContainer container = encoder.container();
    container.encode("id", id);
    container.encode("name", name.get());
    container.encode("effectStates", effectStates);
    container.encode("parameterStates", parameterStates);
    container.encode("toggleStates", toggleStates);
    container.encode("choiceStates", choiceStates);
    if (thumbnailData_)
        container.encode("thumbnailData",
                         FileBookmark::base64Encoded(std::string_view(
                             reinterpret_cast<const char*>(thumbnailData_->data()), thumbnailData_->size())));
    container.encode("trigger", *trigger_);
}

}  // namespace quillora
