#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "model/values/playlists/MediaURL.h"
#include "model/values/playlists/PLYDataSource.h"
#include "model/values/playlists/PlaylistSelection.h"
#include "model/values/playlists/PointCloudLoader.h"
#include "model/values/playlists/PointCloudSourceSelectValueDelegate.h"
#include "platform/coding/CodingFwd.h"

namespace quillora {

// The source playlist of a point-cloud object: PLY files, one shown by the object (its
// delegate). Files load asynchronously onto the GPU and the user hears about downsampling,
// imports and failures through toasts; a file that turns out to be a Gaussian splat is taken
// out again and offered for import. It never records undo, takes no dropped files, and applies
// every selection (reindexing included).
class PointCloudSourceSelectValue : public PlaylistSelection<PLYDataSource> {
    struct Token {};

public:
    static std::shared_ptr<PointCloudSourceSelectValue> create(ItemList sources = {});
    explicit PointCloudSourceSelectValue(Token);
    ~PointCloudSourceSelectValue() override;

    std::shared_ptr<PointCloudSourceSelectValueDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<PointCloudSourceSelectValueDelegate> delegate) { delegate_ = std::move(delegate); }

    // A file added as a point cloud that is a Gaussian splat; the inspector offers to import it
    // as a plain point cloud and clears it.
    Published<std::optional<MediaURL>> pendingSplatImportURL{std::nullopt, this};
    // The GPU the owner loads onto; the loader's default when none is set.
    PointCloudLoader::Device metalDevice;

    // Adds and selects a .ply file, then loads it.
    void addSource(const MediaURL& url);
    // Adds a Gaussian-splat .ply as a plain point cloud.
    void importAsPointCloud(const MediaURL& url);
    // Asks the user for another .ply file and puts a new source in the old one's place.
    void replaceSource(const std::shared_ptr<PLYDataSource>& source);
    // After a change of a source's use switches: prepares it again and re-shows it when selected.
    void refreshSource(const std::shared_ptr<PLYDataSource>& source);
    // The completion of a reload after a vertex-limit change: re-shows the source (while the
    // playlist exists) and reports the resolution.
    static void finishVertexLimitReload(const std::weak_ptr<PointCloudSourceSelectValue>& value,
                                        const std::shared_ptr<PLYDataSource>& source);
    // Removes the source's cached octree, then reloads it.
    void removeDiskCacheAndReload(const std::shared_ptr<PLYDataSource>& source, const std::string& cacheKey,
                                  const PointCloudLoader::Device& device);
    // Loads the sources of a project that was just read, one after another.
    void restoreSources();
    // Loads one source asynchronously; the completion runs on success.
    void startLoad(const std::shared_ptr<PLYDataSource>& source, const PointCloudLoader::Device& device,
                   std::function<void()> completion);

    void replaceItem(const std::shared_ptr<PLYDataSource>& source) override { replaceSource(source); }
    void reindexSelection(int64_t index) override { setSelected(index); }
    bool supportsUndo() const override { return false; }
    bool recordsUndo() const override { return false; }
    void setRecordsUndo(bool) override {}

    friend bool operator==(const PointCloudSourceSelectValue& a, const PointCloudSourceSelectValue& b) {
        return a.id() == b.id();
    }

    // "sources", "selected", "autoplay" (required), "next_trigger", "prev_trigger",
    // "random_trigger" (optional). Errors pass unchanged.
    static std::shared_ptr<PointCloudSourceSelectValue> decode(const Decoder& decoder);
    void encode(Encoder& encoder) const;

protected:
    void applySelection(int64_t index) override;
    void registerSourcesUndo(const ItemList&) override {}

private:
    PointCloudLoader::Device chooseDevice() const;
    std::shared_ptr<PLYDataSource> makeSource(const MediaURL& url, bool forcePlain) const;
    void showSource(const std::shared_ptr<PLYDataSource>& source);
    void removeSplat(const std::shared_ptr<PLYDataSource>& source);

    std::weak_ptr<PointCloudSourceSelectValueDelegate> delegate_;
};

template <>
struct Coding<PointCloudSourceSelectValue> {
    static std::string typeName() { return "PointCloudSourceSelectValue"; }
    static std::shared_ptr<PointCloudSourceSelectValue> decode(const Decoder& decoder) {
        return PointCloudSourceSelectValue::decode(decoder);
    }
    static void encode(Encoder& encoder, const PointCloudSourceSelectValue& value) { value.encode(encoder); }
};

}  // namespace quillora
