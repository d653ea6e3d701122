#include "model/values/playlists/PLYDataSource.h"

#include <cmath>
#include <cstdio>

#include "model/values/BoolValue.h"
#include "model/values/FloatValueSimple.h"
#include "model/values/playlists/FileBookmark.h"
#include "platform/coding/Codable.h"

namespace quillora {
namespace {

std::shared_ptr<FloatValueSimple> scaleSetting() {
    return FloatValueSimple::create(FloatValueType::normalized, std::nullopt, 0.5f, 100, 100);
}

std::shared_ptr<FloatValueSimple> originSetting() {
    return FloatValueSimple::create(FloatValueType::normalized, FloatValueSimple::Range{-1.0f, 1.0f}, 0.5f, 100, 100);
}

}  // namespace

std::shared_ptr<PLYDataSource> PLYDataSource::create(MediaURL url, std::optional<std::string> name, bool hasNormals,
                                                     bool hasColors, bool hasAlpha, int64_t maxVertexCount) {
    std::string shownName = name ? *name : url.lastPathComponentWithoutExtension();
    auto source = std::make_shared<PLYDataSource>(Token{}, std::move(url), std::move(shownName), hasNormals, hasColors,
                                                  hasAlpha, maxVertexCount);
    source->attachValueFormatters();
    return source;
}

PLYDataSource::PLYDataSource(Token, MediaURL url, std::string name, bool hasNormals, bool hasColors, bool hasAlpha,
                             int64_t maxVertexCount)
    : url(std::move(url), this),
      name(std::move(name), this),
      hasNormals(hasNormals, this),
      hasColors(hasColors, this),
      hasAlpha(hasAlpha, this),
      maxVertexCount(maxVertexCount),
      trigger_(BoolValue::create(false)),
      placementScale_(scaleSetting()),
      pointScale_(scaleSetting()),
      originX_(originSetting()),
      originY_(originSetting()),
      originZ_(originSetting()) {}

PLYDataSource::~PLYDataSource() = default;

std::string PLYDataSource::scaleLabel(float normalized) {
    double factor = std::pow(5.0, (normalized - 0.5) * 2.0);
    char text[32];
    std::snprintf(text, sizeof text, factor >= 1 ? "%.2f×" : "%.3f×", factor);
    return text;
}

std::string PLYDataSource::originLabel(float normalized) {
    char text[32];
    std::snprintf(text, sizeof text, "%+.2f×", (normalized - 0.5) * 2.0);
    return text;
}

void PLYDataSource::attachValueFormatters() {
    placementScale_->valueFormatter = &scaleLabel;
    pointScale_->valueFormatter = &scaleLabel;
    for (const auto& origin : {originX_, originY_, originZ_}) origin->valueFormatter = &originLabel;
}

void PLYDataSource::setUseNormals(bool use) {
    useNormals_ = use;
    renderUseNormals_.store(use, std::memory_order_relaxed);
}

void PLYDataSource::setUseColors(bool use) {
    useColors_ = use;
    renderUseColors_.store(use, std::memory_order_relaxed);
}

void PLYDataSource::setUseAlpha(bool use) {
    useAlpha_ = use;
    renderUseAlpha_.store(use, std::memory_order_relaxed);
}

void PLYDataSource::load(const PointCloudLoader::Device& device, bool forcePlain,
                         std::function<void(std::optional<PLYLoadError>)> completion) {
    std::shared_ptr<PointCloudLoader> loader = PointCloudLoader::shared();
    if (!loader) {
        completion(PLYLoadError::fileSystem("No point-cloud reader is available."));
        return;
    }
    loadProgress = 0.0;
    std::weak_ptr<PLYDataSource> weak = weak_from_this();
    loader->read(
        url.get(), maxVertexCount, forcePlain || forcePlainPLY, device,
        [weak](double progress) {
            if (auto source = weak.lock()) source->loadProgress = progress;
        },
        [weak, device, completion = std::move(completion)](std::variant<PointCloudLoader::Result, PLYLoadError> outcome) {
            auto source = weak.lock();
            if (source) source->loadProgress = std::nullopt;
            if (auto* error = std::get_if<PLYLoadError>(&outcome)) {
                completion(*error);
                return;
            }
            if (source) source->applyLoadResult(std::get<PointCloudLoader::Result>(outcome), device);
            completion(std::nullopt);
        });
}

void PLYDataSource::applyLoadResult(const PointCloudLoader::Result& result, const PointCloudLoader::Device& device) {
    originalVertexCount = result.originalVertexCount;
    hasNormals = result.hasNormals;
    hasColors = result.hasColors;
    hasAlpha = result.hasColors && result.hasAlpha;
    vertexCount = result.vertexCount;
    geometry = result.geometry;
    makeOpaqueColorBuffer(device);
    octreePointCount = result.octreePointCount;
}

void PLYDataSource::makeOpaqueColorBuffer(const PointCloudLoader::Device& device) {
    if (useAlpha() || !hasAlpha.get() || vertexCount < 1) return;
    if (auto loader = PointCloudLoader::shared()) loader->makeOpaqueColorBuffer(*this, device);
}

std::shared_ptr<PLYDataSource> PLYDataSource::decode(const Decoder& decoder) {
    KeyedDecodingContainer container = decoder.container();
    UUID id = container.decode<UUID>("id");
    MediaURL url = container.decode<MediaURL>("url");
    std::string name = container.decode<std::string>("name");
    auto source = create(std::move(url), std::move(name));
    source->id_ = id;
    if (auto bookmark = container.decodeIfPresent<std::string>("bookmark_data")) {
        std::optional<std::string> bytes = FileBookmark::base64Decoded(*bookmark);
        if (!bytes) throw DecodingError::dataCorruptedForKey("bookmark_data", container, "Invalid Base64 data.");
        source->bookmarkData = std::move(*bytes);
    }
    if (auto trigger = container.decodeIfPresent<std::shared_ptr<BoolValue>>("trigger")) source->trigger_ = *trigger;
    source->hasNormals = container.decodeIfPresent<bool>("has_normals").value_or(false);
    source->hasColors = container.decodeIfPresent<bool>("has_colors").value_or(false);
    source->hasAlpha = container.decodeIfPresent<bool>("has_alpha").value_or(false);
    source->setUseNormals(container.decodeIfPresent<bool>("use_normals").value_or(true));
    source->setUseColors(container.decodeIfPresent<bool>("use_colors").value_or(true));
    source->setUseAlpha(container.decodeIfPresent<bool>("use_alpha").value_or(true));
    source->forcePlainPLY = container.decodeIfPresent<bool>("force_plain_p_l_y").value_or(false);
    source->maxVertexCount = container.decodeIfPresent<int64_t>("max_vertex_count").value_or(defaultMaxVertexCount);
    using Setting = std::shared_ptr<FloatValueSimple>;
    if (auto setting = container.decodeIfPresent<Setting>("placement_scale")) source->placementScale_ = *setting;
    if (auto setting = container.decodeIfPresent<Setting>("point_scale")) source->pointScale_ = *setting;
    if (auto setting = container.decodeIfPresent<Setting>("origin_x")) source->originX_ = *setting;
    if (auto setting = container.decodeIfPresent<Setting>("origin_y")) source->originY_ = *setting;
    if (auto setting = container.decodeIfPresent<Setting>("origin_z")) source->originZ_ = *setting;
    source->vertexCount = 0;
    source->attachValueFormatters();
    return source;
}

void PLYDataSource::encode(Encoder& encoder) const {
    KeyedEncodingContainer container = encoder.container();
    container.encode("id", id_);
    container.encode("url", url.get());
    container.encode("name", name.get());
    if (bookmarkData)
        container.encode("bookmark_data", FileBookmark::base64Encoded(*bookmarkData));
    else
        container.encodeNil("bookmark_data");
    container.encode("trigger", trigger_);
    container.encode("has_normals", hasNormals.get());
    container.encode("has_colors", hasColors.get());
    container.encode("has_alpha", hasAlpha.get());
    container.encode("use_normals", useNormals());
    container.encode("use_colors", useColors());
    container.encode("use_alpha", useAlpha());
    container.encode("force_plain_p_l_y", forcePlainPLY);
    container.encode("max_vertex_count", maxVertexCount);
    container.encode("placement_scale", placementScale_);
    container.encode("point_scale", pointScale_);
    container.encode("origin_x", originX_);
    container.encode("origin_y", originY_);
    container.encode("origin_z", originZ_);
}

}  // namespace quillora
