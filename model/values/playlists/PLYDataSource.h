#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "model/values/playlists/MediaURL.h"
#include "model/values/playlists/PLYLoadError.h"
#include "model/values/playlists/PointCloudLoader.h"
#include "platform/coding/CodingFwd.h"
#include "platform/observe/ObservableObject.h"
#include "platform/observe/Published.h"
#include "platform/uuid/UUID.h"

namespace quillora {

class BoolValue;
class FloatValueSimple;
class PointCloudGeometry;

// One PLY point-cloud file offered to a point-cloud object: the file and the user's choices for
// it, and what its last load produced. Identified, compared and hashed by id. Loaded data is
// never stored: a source read from a project has no vertices until it is loaded again.
class PLYDataSource : public ObservableObject, public std::enable_shared_from_this<PLYDataSource> {
    struct Token {};

public:
    static constexpr int64_t defaultMaxVertexCount = 1000000;

    // The handle of a running load; cancelling makes its end count as a cancellation.
    class LoadTask {
    public:
        void cancel() { cancelled_.store(true, std::memory_order_relaxed); }
        bool isCancelled() const { return cancelled_.load(std::memory_order_relaxed); }

    private:
        std::atomic<bool> cancelled_{false};
    };

    // A new source; without a name it is named after the file (without its extension).
    static std::shared_ptr<PLYDataSource> create(MediaURL url, std::optional<std::string> name = std::nullopt,
                                                 bool hasNormals = false, bool hasColors = false, bool hasAlpha = false,
                                                 int64_t maxVertexCount = defaultMaxVertexCount);
    PLYDataSource(Token, MediaURL url, std::string name, bool hasNormals, bool hasColors, bool hasAlpha,
                  int64_t maxVertexCount);
    ~PLYDataSource() override;
    PLYDataSource(const PLYDataSource&) = delete;
    PLYDataSource& operator=(const PLYDataSource&) = delete;

    // The placement factor of a normalised value, 5^((v − 0.5) × 2): "%.2f×", or "%.3f×" below 1.
    static std::string scaleLabel(float normalized);
    // The origin offset of a normalised value, (v − 0.5) × 2: "%+.2f×".
    static std::string originLabel(float normalized);

    const UUID& id() const { return id_; }
    Published<MediaURL> url;
    Published<std::string> name;
    std::optional<std::string> bookmarkData;
    const std::shared_ptr<BoolValue>& trigger() const { return trigger_; }
    // Render side: the trigger's output in the last evaluated frame.
    bool lastTriggerState = false;
    Published<bool> hasNormals;
    Published<bool> hasColors;
    Published<bool> hasAlpha;
    bool useNormals() const { return useNormals_.get(); }
    bool useColors() const { return useColors_.get(); }
    bool useAlpha() const { return useAlpha_.get(); }
    // Store the choice, then copy it to the render side at once.
    void setUseNormals(bool use);
    void setUseColors(bool use);
    void setUseAlpha(bool use);
    bool renderUseNormals() const { return renderUseNormals_.load(std::memory_order_relaxed); }
    bool renderUseColors() const { return renderUseColors_.load(std::memory_order_relaxed); }
    bool renderUseAlpha() const { return renderUseAlpha_.load(std::memory_order_relaxed); }
    bool forcePlainPLY = false;
    int64_t maxVertexCount;
    const std::shared_ptr<FloatValueSimple>& placementScale() const { return placementScale_; }
    const std::shared_ptr<FloatValueSimple>& pointScale() const { return pointScale_; }
    const std::shared_ptr<FloatValueSimple>& originX() const { return originX_; }
    const std::shared_ptr<FloatValueSimple>& originY() const { return originY_; }
    const std::shared_ptr<FloatValueSimple>& originZ() const { return originZ_; }

    // What the last load produced.
    int64_t vertexCount = 0;
    int64_t originalVertexCount = 0;
    // The total points of the level-of-detail octree, when the load built one.
    Published<std::optional<int64_t>> octreePointCount{std::nullopt, this};
    std::shared_ptr<PointCloudGeometry> geometry;
    Published<std::optional<double>> loadProgress{std::nullopt, this};
    // The task of the current load, recorded by the playlist.
    std::shared_ptr<LoadTask> loadTask;

    // Main thread, asynchronous: reads the file onto the device (plain reading when forced here
    // or by forcePlainPLY) and applies the result; calls back with none or the error. A failed
    // load leaves the previous data as it was.
    void load(const PointCloudLoader::Device& device, bool forcePlain,
              std::function<void(std::optional<PLYLoadError>)> completion);
    void applyLoadResult(const PointCloudLoader::Result& result, const PointCloudLoader::Device& device);
    // The opaque colour copy, when drawing without alpha needs one.
    void makeOpaqueColorBuffer(const PointCloudLoader::Device& device);

    friend bool operator==(const PLYDataSource& a, const PLYDataSource& b) { return a.id_ == b.id_; }

    // "id", "url", "name" required; every other key falls back to its default when missing.
    static std::shared_ptr<PLYDataSource> decode(const Decoder& decoder);
    void encode(Encoder& encoder) const;

private:
    void attachValueFormatters();

    UUID id_ = UUID::random();
    std::shared_ptr<BoolValue> trigger_;
    Published<bool> useNormals_{true, this};
    Published<bool> useColors_{true, this};
    Published<bool> useAlpha_{true, this};
    std::atomic<bool> renderUseNormals_{true};
    std::atomic<bool> renderUseColors_{true};
    std::atomic<bool> renderUseAlpha_{true};
    std::shared_ptr<FloatValueSimple> placementScale_;
    std::shared_ptr<FloatValueSimple> pointScale_;
    std::shared_ptr<FloatValueSimple> originX_;
    std::shared_ptr<FloatValueSimple> originY_;
    std::shared_ptr<FloatValueSimple> originZ_;
};

template <>
struct Coding<PLYDataSource> {
    static std::string typeName() { return "PLYDataSource"; }
    static std::shared_ptr<PLYDataSource> decode(const Decoder& decoder) { return PLYDataSource::decode(decoder); }
    static void encode(Encoder& encoder, const PLYDataSource& source) { source.encode(encoder); }
};

}  // namespace quillora
