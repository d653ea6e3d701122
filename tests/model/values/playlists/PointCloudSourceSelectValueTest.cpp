#include "model/values/playlists/PointCloudSourceSelectValue.h"

#include <gtest/gtest.h>

#include <fstream>

#include <nlohmann/json.hpp>

#include "model/global/ToastManager.h"
#include "model/values/BoolValue.h"
#include "model/values/FloatValueSimple.h"
#include "model/values/playlists/FileBookmark.h"
#include "platform/coding/Codable.h"
#include "platform/files/TemporaryFolder.h"
#include "tests/model/values/playlists/PlaylistTestSupport.h"

namespace quillora {
namespace {

using testing::settle;

// Reads nothing: each read waits until the test finishes it with a result or an error.
class FakePointCloudLoader : public PointCloudLoader {
public:
    struct Read {
        MediaURL url;
        int64_t maxVertexCount;
        bool forcePlain;
        Completion completion;
    };
    Device defaultDevice() override { return device; }
    void read(const MediaURL& url, int64_t maxVertexCount, bool forcePlain, const Device&, std::function<void(double)>,
              Completion completion) override {
        reads.push_back({url, maxVertexCount, forcePlain, std::move(completion)});
    }
    void makeOpaqueColorBuffer(PLYDataSource&, const Device&) override { ++opaqueCopies; }
    void removeCachedOctree(const std::string& cacheKey, std::function<void()> done) override {
        removedKeys.push_back(cacheKey);
        done();
    }
    // Finishes the oldest read still waiting.
    void finish(std::variant<Result, PLYLoadError> outcome) {
        ASSERT_FALSE(reads.empty());
        Read read = std::move(reads.front());
        reads.erase(reads.begin());
        read.completion(std::move(outcome));
    }
    static Result loaded(int64_t vertices, int64_t original, std::optional<int64_t> octree = std::nullopt) {
        Result result;
        result.vertexCount = vertices;
        result.originalVertexCount = original;
        result.octreePointCount = octree;
        return result;
    }

    // The playlist only passes the device on; a stand-in that is never used as a context.
    Device device{std::shared_ptr<void>(), reinterpret_cast<gpu::GLContext*>(&token)};
    std::vector<Read> reads;
    std::vector<std::string> removedKeys;
    int opaqueCopies = 0;

private:
    int token = 0;
};

class RecordingPointCloud : public PointCloudSourceSelectValueDelegate {
public:
    void didSelectSource(const std::shared_ptr<PLYDataSource>& source) override { calls.push_back(source->name.get()); }
    void didClearSource() override { calls.push_back("clear"); }
    std::vector<std::string> calls;
};

class PointCloudSourceSelectValueTest : public ::testing::Test {
protected:
    void SetUp() override {
        MainQueue::drain();
        PointCloudLoader::setShared(loader);
        ToastManager::shared().setSchedulerForTesting([](double, std::function<void()>) {});
        ToastManager::shared().dismiss();
        value->setDelegate(cloud);
    }
    void TearDown() override {
        PointCloudLoader::setShared(nullptr);
        ToastManager::shared().setSchedulerForTesting(nullptr);
        ToastManager::shared().dismiss();
        settle();
    }
    std::optional<ToastManager::Toast> toast() const { return ToastManager::shared().currentToast.get(); }
    MediaURL cloudFile(const std::string& name) const { return MediaURL::fileURL("/clouds/" + name); }

    std::shared_ptr<FakePointCloudLoader> loader = std::make_shared<FakePointCloudLoader>();
    std::shared_ptr<RecordingPointCloud> cloud = std::make_shared<RecordingPointCloud>();
    std::shared_ptr<PointCloudSourceSelectValue> value = PointCloudSourceSelectValue::create();
};

TEST_F(PointCloudSourceSelectValueTest, AnAddedFileIsShownAtOnceAndAgainWhenLoaded) {
    value->addSource(cloudFile("scan.ply"));
    EXPECT_EQ(value->selected(), 0);
    EXPECT_EQ(cloud->calls, std::vector<std::string>{"scan"});
    MainQueue::drain();
    ASSERT_EQ(loader->reads.size(), 1u);
    EXPECT_EQ(loader->reads[0].maxVertexCount, 1000000);
    EXPECT_FALSE(loader->reads[0].forcePlain);
    loader->finish(FakePointCloudLoader::loaded(1000, 1000));
    EXPECT_EQ(cloud->calls, (std::vector<std::string>{"scan", "scan"}));
    EXPECT_EQ(value->sources()[0]->vertexCount, 1000);
    EXPECT_FALSE(toast());
}

TEST_F(PointCloudSourceSelectValueTest, ALargeFileIsReportedAsDownsampled) {
    value->addSource(cloudFile("city.ply"));
    MainQueue::drain();
    loader->finish(FakePointCloudLoader::loaded(1000000, 12500000));
    ASSERT_TRUE(toast());
    EXPECT_EQ(toast()->message, "city downsampled from 12,500,000 to 1,000,000 vertices");
    EXPECT_EQ(toast()->icon, std::optional<std::string>("arrow.down.circle"));
    EXPECT_EQ(toast()->type, ToastManager::Toast::ToastType::warning);
    EXPECT_DOUBLE_EQ(toast()->duration, 3.5);

    auto source = value->sources()[0];
    source->maxVertexCount = 0;
    PointCloudSourceSelectValue::finishVertexLimitReload(value, source);
    EXPECT_EQ(toast()->message, "city downsampled to 1,000,000 vertices");
    source->vertexCount = source->originalVertexCount;
    PointCloudSourceSelectValue::finishVertexLimitReload(std::weak_ptr<PointCloudSourceSelectValue>(), source);
    EXPECT_EQ(toast()->message, "city loaded at full resolution");
    EXPECT_EQ(toast()->type, ToastManager::Toast::ToastType::success);
}

TEST_F(PointCloudSourceSelectValueTest, AGaussianSplatIsTakenOutAndOfferedForImport) {
    value->addSource(cloudFile("first.ply"));
    value->addSource(cloudFile("splat.ply"));
    value->addSource(cloudFile("third.ply"));
    MainQueue::drain();
    loader->finish(FakePointCloudLoader::loaded(10, 10));
    loader->finish(PLYLoadError::isGaussianSplat());
    ASSERT_EQ(value->sources().size(), 2u);
    EXPECT_EQ(value->sources()[1]->name.get(), "third");
    EXPECT_EQ(value->selected(), 1);
    EXPECT_EQ(value->pendingSplatImportURL.get(), cloudFile("splat.ply"));
    EXPECT_FALSE(toast());

    value->importAsPointCloud(*value->pendingSplatImportURL.get());
    MainQueue::drain();
    ASSERT_EQ(loader->reads.size(), 2u);
    EXPECT_TRUE(loader->reads[1].forcePlain);
    EXPECT_TRUE(value->sources().back()->forcePlainPLY);
    loader->finish(FakePointCloudLoader::loaded(5, 5));  // third.ply
    loader->finish(FakePointCloudLoader::loaded(2000, 2000, 1234567));
    ASSERT_TRUE(toast());
    EXPECT_EQ(toast()->message, "splat imported as point cloud (1,234,567 pts)");
    EXPECT_EQ(toast()->icon, std::optional<std::string>("point.3.connected.trianglepath.dotted"));
}

TEST_F(PointCloudSourceSelectValueTest, TheLastSplatLeftClearsTheObject) {
    value->addSource(cloudFile("splat.ply"));
    MainQueue::drain();
    loader->finish(PLYLoadError::isGaussianSplat());
    EXPECT_TRUE(value->sources().empty());
    EXPECT_EQ(value->selected(), 0);
    EXPECT_EQ(cloud->calls.back(), "clear");
}

TEST_F(PointCloudSourceSelectValueTest, FailuresAreToldAndCancellationsAreNot) {
    value->addSource(cloudFile("broken.ply"));
    MainQueue::drain();
    loader->finish(PLYLoadError::parseFailed("Unexpected end of header"));
    ASSERT_TRUE(toast());
    EXPECT_EQ(toast()->message, "Failed to load broken: Unexpected end of header");
    EXPECT_EQ(toast()->type, ToastManager::Toast::ToastType::error);
    EXPECT_FALSE(toast()->icon);

    ToastManager::shared().dismiss();
    auto source = value->sources()[0];
    int shown = 0;
    value->startLoad(source, loader->device, [&] { ++shown; });
    MainQueue::drain();
    // A newer load of the same source cancels the one before.
    value->startLoad(source, loader->device, [&] { shown += 10; });
    MainQueue::drain();
    loader->finish(FakePointCloudLoader::loaded(1, 1));
    loader->finish(FakePointCloudLoader::loaded(1, 1));
    EXPECT_EQ(shown, 10);
    loader->reads.clear();
    value->startLoad(source, loader->device, nullptr);
    MainQueue::drain();
    loader->finish(PLYLoadError::cancelled());
    EXPECT_FALSE(toast());
}

TEST_F(PointCloudSourceSelectValueTest, AReplacementIsANewSourceInTheOldPlace) {
    testing::InstalledFileChooser installed;
    for (const char* name : {"a.ply", "b.ply", "c.ply"}) value->addSource(cloudFile(name));
    MainQueue::drain();
    loader->reads.clear();
    value->setSelected(0);
    auto old = value->sources()[2];
    old->maxVertexCount = 50;
    old->trigger()->setIsOn(true);
    cloud->calls.clear();

    installed.chooser->answer = {"/clouds/new scan.ply"};
    value->replaceItem(old);
    ASSERT_EQ(installed.chooser->requests.size(), 1u);
    EXPECT_EQ(installed.chooser->requests[0].message, "Select a replacement .ply file");
    EXPECT_EQ(installed.chooser->requests[0].allowedFileExtensions, std::vector<std::string>{"ply"});
    auto replacement = value->sources()[2];
    EXPECT_NE(replacement->id(), old->id());
    EXPECT_EQ(replacement->maxVertexCount, 1000000);
    EXPECT_FALSE(replacement->trigger()->isOn());
    EXPECT_EQ(value->selected(), 0);
    EXPECT_TRUE(cloud->calls.empty());
    MainQueue::drain();
    loader->finish(FakePointCloudLoader::loaded(10, 20));
    EXPECT_EQ(cloud->calls, std::vector<std::string>{"new scan"});
    EXPECT_EQ(toast()->message, "new scan downsampled from 20 to 10 vertices");
}

TEST_F(PointCloudSourceSelectValueTest, WithoutAGPUNothingIsAddedOrLoaded) {
    loader->device = nullptr;
    value->addSource(cloudFile("scan.ply"));
    value->importAsPointCloud(cloudFile("scan.ply"));
    EXPECT_TRUE(value->sources().empty());
    PointCloudLoader::setShared(nullptr);
    value->addSource(cloudFile("scan.ply"));
    EXPECT_TRUE(value->sources().empty());
}

TEST_F(PointCloudSourceSelectValueTest, RestoringLoadsBookmarkedSourcesOneAfterAnother) {
    auto folder = TemporaryFolder::make("cloud-restore");
    ASSERT_TRUE(folder);
    std::vector<MediaURL> files;
    for (const char* name : {"one.ply", "two.ply", "three.ply"}) {
        std::ofstream(folder.value().path() / name) << "ply";
        files.push_back(MediaURL::fileURL(folder.value().path() / name));
    }
    PointCloudSourceSelectValue::ItemList items;
    for (const MediaURL& url : files) {
        auto source = PLYDataSource::create(url);
        source->bookmarkData = FileBookmark::make(url.path());
        items.push_back(source);
    }
    items.push_back(PLYDataSource::create(MediaURL::fileURL("/clouds/no-bookmark.ply")));
    auto restored = PointCloudSourceSelectValue::create(items);
    restored->setDelegate(cloud);
    restored->setSelected(1);
    cloud->calls.clear();

    restored->restoreSources();
    MainQueue::drain();
    ASSERT_EQ(loader->reads.size(), 1u);
    loader->finish(PLYLoadError::isGaussianSplat());
    ASSERT_EQ(loader->reads.size(), 1u);
    EXPECT_TRUE(loader->reads[0].forcePlain);
    loader->finish(FakePointCloudLoader::loaded(3, 3));
    loader->finish(FakePointCloudLoader::loaded(4, 4));  // the selected one is shown
    EXPECT_EQ(cloud->calls, std::vector<std::string>{"two"});
    loader->finish(PLYLoadError::parseFailed("bad vertex"));
    EXPECT_EQ(toast()->message, "Failed to load three: bad vertex");
    EXPECT_TRUE(loader->reads.empty());
}

TEST_F(PointCloudSourceSelectValueTest, ReindexingAppliesAndCacheRemovalReloads) {
    value->addSource(cloudFile("a.ply"));
    value->addSource(cloudFile("b.ply"));
    MainQueue::drain();
    loader->reads.clear();
    cloud->calls.clear();
    value->reindexSelection(0);
    EXPECT_EQ(cloud->calls, std::vector<std::string>{"a"});
    EXPECT_FALSE(value->supportsUndo());
    value->setRecordsUndo(true);
    EXPECT_FALSE(value->recordsUndo());
    EXPECT_FALSE(value->addFile("/clouds/c.ply"));

    value->removeDiskCacheAndReload(value->sources()[0], "cache-key", loader->device);
    EXPECT_EQ(loader->removedKeys, std::vector<std::string>{"cache-key"});
    MainQueue::drain();
    MainQueue::drain();
    loader->finish(FakePointCloudLoader::loaded(1, 1));
    EXPECT_EQ(cloud->calls.back(), "a");
}

TEST_F(PointCloudSourceSelectValueTest, StoredFormNeedsItsListSelectionAndAutoPlayer) {
    value->addSource(cloudFile("scan.ply"));
    MainQueue::drain();
    loader->finish(FakePointCloudLoader::loaded(7, 7));
    nlohmann::json stored = encodeToJSON(*value);
    EXPECT_EQ(stored.size(), 6u);
    const nlohmann::json& source = stored["sources"][0];
    EXPECT_TRUE(source.contains("force_plain_p_l_y"));
    EXPECT_TRUE(source["bookmark_data"].is_null());
    EXPECT_TRUE(source.contains("origin_z"));

    auto read = decodeFromJSON<std::shared_ptr<PointCloudSourceSelectValue>>(stored);
    EXPECT_NE(read->id(), value->id());
    EXPECT_EQ(read->sources()[0]->id(), value->sources()[0]->id());
    EXPECT_EQ(read->sources()[0]->vertexCount, 0);
    EXPECT_FLOAT_EQ(read->sources()[0]->originX()->range().first, -1);

    nlohmann::json withoutTriggers = stored;
    for (const char* key : {"next_trigger", "prev_trigger", "random_trigger"}) withoutTriggers.erase(key);
    EXPECT_FALSE(decodeFromJSON<std::shared_ptr<PointCloudSourceSelectValue>>(withoutTriggers)->nextTrigger()->isOn());
    for (const char* required : {"sources", "selected", "autoplay"}) {
        nlohmann::json damaged = stored;
        damaged.erase(required);
        EXPECT_THROW(decodeFromJSON<std::shared_ptr<PointCloudSourceSelectValue>>(damaged), DecodingError) << required;
    }
    nlohmann::json nameless = stored;
    nameless["sources"][0].erase("name");
    EXPECT_THROW(decodeFromJSON<std::shared_ptr<PointCloudSourceSelectValue>>(nameless), DecodingError);
}

TEST(PLYDataSourceTest, LabelsAndDefaults) {
    auto source = PLYDataSource::create(MediaURL::fileURL("/clouds/room.v2.ply"));
    EXPECT_EQ(source->name.get(), "room.v2");
    EXPECT_EQ(PLYDataSource::scaleLabel(0.5f), "1.00×");
    EXPECT_EQ(PLYDataSource::scaleLabel(1.0f), "5.00×");
    EXPECT_EQ(PLYDataSource::scaleLabel(0.0f), "0.200×");
    EXPECT_EQ(PLYDataSource::originLabel(0.75f), "+0.50×");
    EXPECT_EQ(source->placementScale()->displayString(), "1.00×");
    source->setUseAlpha(false);
    EXPECT_FALSE(source->renderUseAlpha());
    testing::settle();
}

}  // namespace
}  // namespace quillora
