#include "model/values/playlists/PointCloudSourceSelectValue.h"

#include <algorithm>
#include <string>
#include <vector>

#include "model/global/ToastManager.h"
#include "model/values/playlists/FileBookmark.h"
#include "model/values/playlists/LocalMediaNotice.h"
#include "platform/coding/Codable.h"
#include "platform/dispatch/MainQueue.h"
#include "platform/ui/FileChooser.h"

namespace quillora {
namespace {

// Counts with their thousands grouped ("1,250,000").
std::string groupedCount(int64_t count) {
    std::string digits = std::to_string(count < 0 ? -count : count);
    std::string grouped;
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) grouped.push_back(',');
        grouped.push_back(digits[i]);
    }
    return count < 0 ? "-" + grouped : grouped;
}

void warnIfDownsampledFrom(const PLYDataSource& source) {
    if (source.vertexCount >= source.originalVertexCount) return;
    ToastManager::shared().showWarning(source.name.get() + " downsampled from " +
                                           groupedCount(source.originalVertexCount) + " to " +
                                           groupedCount(source.vertexCount) + " vertices",
                                       "arrow.down.circle", 3.5);
}

void showLoadFailure(const PLYDataSource& source, const PLYLoadError& error) {
    ToastManager::shared().showError("Failed to load " + source.name.get() + ": " + error.description(), std::nullopt, 4);
}

}  // namespace

std::shared_ptr<PointCloudSourceSelectValue> PointCloudSourceSelectValue::create(ItemList sources) {
    auto value = std::make_shared<PointCloudSourceSelectValue>(Token{});
    value->finishCreation(std::move(sources));
    return value;
}

PointCloudSourceSelectValue::PointCloudSourceSelectValue(Token) {}

PointCloudSourceSelectValue::~PointCloudSourceSelectValue() = default;

void PointCloudSourceSelectValue::applySelection(int64_t index) {
    auto target = delegate();
    if (!target) return;
    const ItemList& items = sources();
    if (index >= 0 && index < static_cast<int64_t>(items.size()))
        target->didSelectSource(items[static_cast<size_t>(index)]);
    else
        target->didClearSource();
}

void PointCloudSourceSelectValue::showSource(const std::shared_ptr<PLYDataSource>& source) {
    if (auto target = delegate()) target->didSelectSource(source);
}

PointCloudLoader::Device PointCloudSourceSelectValue::chooseDevice() const {
    if (metalDevice) return metalDevice;
    auto loader = PointCloudLoader::shared();
    return loader ? loader->defaultDevice() : nullptr;
}

std::shared_ptr<PLYDataSource> PointCloudSourceSelectValue::makeSource(const MediaURL& url, bool forcePlain) const {
    auto source = PLYDataSource::create(url);
    source->forcePlainPLY = forcePlain;
    source->bookmarkData = FileBookmark::make(url.path());
    return source;
}

void PointCloudSourceSelectValue::removeSplat(const std::shared_ptr<PLYDataSource>& source) {
    int64_t index = indexOf(source->id());
    if (index >= 0) {
        ItemList items = sources();
        items.erase(items.begin() + index);
        setSources(std::move(items));
        setSelected(std::max<int64_t>(static_cast<int64_t>(sources().size()) - 1, 0));
    }
    pendingSplatImportURL = source->url.get();
}

void PointCloudSourceSelectValue::startLoad(const std::shared_ptr<PLYDataSource>& source,
                                            const PointCloudLoader::Device& device, std::function<void()> completion) {
    if (source->loadTask) source->loadTask->cancel();
    auto task = std::make_shared<PLYDataSource::LoadTask>();
    source->loadTask = task;
    std::weak_ptr<PLYDataSource> weakSource = source;
    auto weakValue = std::weak_ptr<PointCloudSourceSelectValue>(
        std::static_pointer_cast<PointCloudSourceSelectValue>(shared_from_this()));
    MainQueue::async([weakSource, weakValue, device, task, completion = std::move(completion)] {
        auto loading = weakSource.lock();
        if (!loading || task->isCancelled()) return;
        loading->load(device, false, [weakSource, weakValue, task, completion](std::optional<PLYLoadError> error) {
            if (task->isCancelled()) return;
            if (!error) {
                if (completion) completion();
                return;
            }
            auto failed = weakSource.lock();
            if (!failed) return;
            switch (error->kind) {
                case PLYLoadError::Kind::isGaussianSplat:
                    if (auto value = weakValue.lock()) value->removeSplat(failed);
                    break;
                case PLYLoadError::Kind::cancelled: break;
                default: showLoadFailure(*failed, *error); break;
            }
        });
    });
}

void PointCloudSourceSelectValue::addSource(const MediaURL& url) {
    PointCloudLoader::Device device = chooseDevice();
    if (!device) return;
    auto source = makeSource(url, false);
    ItemList items = sources();
    items.push_back(source);
    setSources(std::move(items));
    setSelected(static_cast<int64_t>(sources().size()) - 1);
    if (url.isFileURL()) LocalMediaNotice::post(url.path());
    auto weakValue = std::weak_ptr<PointCloudSourceSelectValue>(
        std::static_pointer_cast<PointCloudSourceSelectValue>(shared_from_this()));
    startLoad(source, device, [weakValue, source] {
        auto value = weakValue.lock();
        if (!value) return;
        warnIfDownsampledFrom(*source);
        value->showSource(source);
    });
}

void PointCloudSourceSelectValue::importAsPointCloud(const MediaURL& url) {
    PointCloudLoader::Device device = chooseDevice();
    if (!device) return;
    auto source = makeSource(url, true);
    ItemList items = sources();
    items.push_back(source);
    setSources(std::move(items));
    setSelected(static_cast<int64_t>(sources().size()) - 1);
    auto weakValue = std::weak_ptr<PointCloudSourceSelectValue>(
        std::static_pointer_cast<PointCloudSourceSelectValue>(shared_from_this()));
    startLoad(source, device, [weakValue, source] {
        auto value = weakValue.lock();
        if (!value) return;
        int64_t points = source->octreePointCount.get().value_or(source->vertexCount);
        ToastManager::shared().showSuccess(
            source->name.get() + " imported as point cloud (" + groupedCount(points) + " pts)",
            "point.3.connected.trianglepath.dotted", 3);
        value->showSource(source);
    });
}

void PointCloudSourceSelectValue::replaceSource(const std::shared_ptr<PLYDataSource>& old) {
    FileChooser::Request request;
    request.allowedFileExtensions = {"ply"};
    request.message = "Select a replacement .ply file";
    std::vector<std::filesystem::path> chosen = FileChooser::choose(request);
    if (chosen.empty()) return;
    PointCloudLoader::Device device = chooseDevice();
    if (!device) return;
    MediaURL url = MediaURL::fileURL(chosen.front());
    auto source = makeSource(url, false);
    int64_t index = indexOf(old->id());
    if (index >= 0) {
        ItemList items = sources();
        items[static_cast<size_t>(index)] = source;
        setSources(std::move(items));
    }
    LocalMediaNotice::post(url.path());
    auto weakValue = std::weak_ptr<PointCloudSourceSelectValue>(
        std::static_pointer_cast<PointCloudSourceSelectValue>(shared_from_this()));
    startLoad(source, device, [weakValue, source] {
        auto value = weakValue.lock();
        if (!value || value->indexOf(source->id()) < 0) return;
        warnIfDownsampledFrom(*source);
        value->showSource(source);
    });
}

void PointCloudSourceSelectValue::refreshSource(const std::shared_ptr<PLYDataSource>& source) {
    if (PointCloudLoader::Device device = chooseDevice()) source->makeOpaqueColorBuffer(device);
    auto selectedItem = selectedSource();
    if (selectedItem && selectedItem->id() == source->id()) showSource(source);
}

void PointCloudSourceSelectValue::finishVertexLimitReload(const std::weak_ptr<PointCloudSourceSelectValue>& weakValue,
                                                          const std::shared_ptr<PLYDataSource>& source) {
    if (auto value = weakValue.lock()) value->showSource(source);
    if (source->vertexCount < source->originalVertexCount)
        ToastManager::shared().showWarning(
            source->name.get() + " downsampled to " + groupedCount(source->vertexCount) + " vertices",
            "arrow.down.circle", 3.5);
    else
        ToastManager::shared().showSuccess(source->name.get() + " loaded at full resolution", "checkmark.circle", 3);
}

void PointCloudSourceSelectValue::removeDiskCacheAndReload(const std::shared_ptr<PLYDataSource>& source,
                                                           const std::string& cacheKey,
                                                           const PointCloudLoader::Device& device) {
    auto loader = PointCloudLoader::shared();
    auto weakValue = std::weak_ptr<PointCloudSourceSelectValue>(
        std::static_pointer_cast<PointCloudSourceSelectValue>(shared_from_this()));
    auto reload = [weakValue, source, device] {
        MainQueue::async([weakValue, source, device] {
            auto value = weakValue.lock();
            if (!value) return;
            value->startLoad(source, device, [weakValue, source] {
                auto current = weakValue.lock();
                if (!current) return;
                auto selectedItem = current->selectedSource();
                if (selectedItem && selectedItem->id() == source->id()) current->showSource(source);
            });
        });
    };
    if (loader)
        loader->removeCachedOctree(cacheKey, reload);
    else
        reload();
}

namespace {

// The sources of a restore, loaded one after another on the main thread.
struct RestoreRun : std::enable_shared_from_this<RestoreRun> {
    std::weak_ptr<PointCloudSourceSelectValue> value;
    PointCloudLoader::Device device;
    std::vector<std::shared_ptr<PLYDataSource>> pending;
    size_t next = 0;

    void step();
    void finished(const std::shared_ptr<PLYDataSource>& source, std::optional<PLYLoadError> error);
};

void RestoreRun::step() {
    if (next >= pending.size()) return;
    std::shared_ptr<PLYDataSource> source = pending[next++];
    if (!source->bookmarkData) {
        finished(source, PLYLoadError::bookmarkAccessDenied());
        return;
    }
    std::optional<std::filesystem::path> resolved = FileBookmark::resolve(*source->bookmarkData);
    if (!resolved) {
        finished(source, PLYLoadError::fileSystem("The file “" + source->url.get().lastPathComponent() +
                                                  "” couldn’t be opened because there is no such file."));
        return;
    }
    if (!FileBookmark::startAccessing(*resolved)) {
        finished(source, PLYLoadError::bookmarkAccessDenied());
        return;
    }
    source->url = MediaURL::fileURL(*resolved);
    auto self = shared_from_this();
    source->load(device, false, [self, source](std::optional<PLYLoadError> error) {
        if (error && error->kind == PLYLoadError::Kind::isGaussianSplat) {
            source->forcePlainPLY = true;
            source->load(self->device, false,
                         [self, source](std::optional<PLYLoadError> retry) { self->finished(source, retry); });
            return;
        }
        self->finished(source, error);
    });
}

void RestoreRun::finished(const std::shared_ptr<PLYDataSource>& source, std::optional<PLYLoadError> error) {
    if (!error) {
        auto current = value.lock();
        if (!current) return;  // the playlist is gone: the rest stay unloaded
        int64_t index = -1;
        for (size_t i = 0; i < current->sources().size(); ++i)
            if (current->sources()[i]->id() == source->id()) index = static_cast<int64_t>(i);
        if (index >= 0 && index == current->selected())
            if (auto target = current->delegate()) target->didSelectSource(source);
    } else if (error->kind != PLYLoadError::Kind::cancelled) {
        showLoadFailure(*source, *error);
    }
    step();
}

}  // namespace

void PointCloudSourceSelectValue::restoreSources() {
    PointCloudLoader::Device device = chooseDevice();
    if (!device) return;
    auto run = std::make_shared<RestoreRun>();
    run->value = std::static_pointer_cast<PointCloudSourceSelectValue>(shared_from_this());
    run->device = device;
    for (const auto& source : sources())
        if (source->vertexCount == 0 && source->bookmarkData) run->pending.push_back(source);
    if (run->pending.empty()) return;
    MainQueue::async([run] { run->step(); });
}

std::shared_ptr<PointCloudSourceSelectValue> PointCloudSourceSelectValue::decode(const Decoder& decoder) {
    KeyedDecodingContainer container = decoder.container();
    auto value = std::make_shared<PointCloudSourceSelectValue>(Token{});
    value->decodeCommon(container, false);
    value->finishDecoding(false);
    return value;
}

void PointCloudSourceSelectValue::encode(Encoder& encoder) const {
    KeyedEncodingContainer container = encoder.container();
    encodeCommon(container);
}

}  // namespace quillora
