#include "model/project/ProjectMedia.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "model/chain/Chain.h"
#include "model/global/Gif.h"
#include "model/track/ISFRenderWrapper.h"
#include "model/track/RendererPayload.h"
#include "model/track/Track.h"
#include "model/track/VideoEffect.h"
#include "model/values/playlists/ExternalVideoSourceWrapper.h"
#include "model/values/playlists/GifSelectValue.h"
#include "model/values/playlists/GifSourceWrapper.h"
#include "model/values/playlists/ImageSelectValue.h"
#include "model/values/playlists/ImageSourceWrapper.h"
#include "model/values/playlists/VideoSelectValue.h"
#include "platform/files/TemporaryFolder.h"

namespace quillora {
namespace {

namespace fs = std::filesystem;

// A media renderer as the engines provide one: its playlists and the image it shows.
class FakeMediaPayload : public RendererPayload, public MediaPlaylistPayload {
public:
    std::optional<UUID> id() const override { return id_; }
    std::string name() const override { return "Media"; }
    void encode(Encoder&) const override {}

    std::shared_ptr<GifSelectValue> gifPlaylist() const override { return gifs; }
    std::shared_ptr<VideoSelectValue> videoPlaylist() const override { return videos; }
    std::shared_ptr<ImageSelectValue> imagePlaylist() const override { return images; }
    std::optional<MediaURL> shownImageURL() const override { return shown; }
    bool isPlaylistSwap() const override { return playlistSwap; }
    void setShownImageURL(const MediaURL& url, bool reload) override {
        shown = url;
        reloads += reload ? 1 : 0;
    }

    std::shared_ptr<GifSelectValue> gifs;
    std::shared_ptr<VideoSelectValue> videos;
    std::shared_ptr<ImageSelectValue> images;
    std::optional<MediaURL> shown;
    bool playlistSwap = false;
    int reloads = 0;

private:
    UUID id_ = UUID::random();
};

std::shared_ptr<VideoEffect> mediaSlot(ISFRenderWrapper::Kind kind, std::shared_ptr<FakeMediaPayload> payload) {
    return VideoEffect::createEffect(ISFRenderWrapper::payload(kind, std::move(payload)));
}

std::shared_ptr<VideoEffect> imageSlot(const std::vector<fs::path>& files) {
    auto payload = std::make_shared<FakeMediaPayload>();
    ImageSelectValue::ItemList items;
    for (const auto& file : files) items.push_back(ImageSourceWrapper::create(MediaURL::fileURL(file)));
    payload->images = ImageSelectValue::create(items);
    return mediaSlot(ISFRenderWrapper::Kind::image, payload);
}

std::shared_ptr<Track> trackWith(std::string name, std::vector<std::shared_ptr<VideoEffect>> slots) {
    auto track = Track::create();
    track->name = std::move(name);
    track->setModules({Chain::createWithEffects(std::move(slots))});
    return track;
}

void writeFile(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string readFile(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

// A reference that records where it was pointed.
struct RecordedReference {
    std::vector<MediaURL> relinks;
};

ProjectMediaReference recordingReference(const fs::path& file, MediaKind kind,
                                         const std::shared_ptr<RecordedReference>& record) {
    return ProjectMediaReference{UUID::random(), MediaURL::fileURL(file), kind, "Track", {}, {},
                                 [record](const MediaURL& url) { record->relinks.push_back(url); }};
}

class ProjectMediaFilesTest : public ::testing::Test {
protected:
    TemporaryFolder folder = TemporaryFolder::make("media-test").take();
    fs::path root = fs::canonical(folder.path());
};

TEST(ProjectMediaTest, ListsTheFilesOfEveryTrackInSlotOrder) {
    auto gifs = std::make_shared<FakeMediaPayload>();
    Gif searchItem;
    searchItem.id = "g1";
    gifs->gifs = GifSelectValue::create({GifSourceWrapper::create(GifSource::giphy(searchItem)),
                                         GifSourceWrapper::create(GifSource::local(MediaURL::fileURL("/m/a.gif")))});
    auto videos = std::make_shared<FakeMediaPayload>();
    videos->videos = VideoSelectValue::create(
        {ExternalVideoSourceWrapper::create(ExternalVideoSource::pexels(PexelsVideo{})),
         ExternalVideoSourceWrapper::create(ExternalVideoSource::local(MediaURL::fileURL("/m/clip.mov")))});

    // A chain nested in a slot lists its own slots right after the slot holding it.
    auto nested = Chain::createWithEffects({imageSlot({"/m/nested.png"})});
    auto holder = VideoEffect::createEffect(ISFRenderWrapper::chain(nested));

    auto first = trackWith("Lights", {mediaSlot(ISFRenderWrapper::Kind::gif, gifs), holder, imageSlot({"/m/after.png"})});
    auto second = trackWith("", {mediaSlot(ISFRenderWrapper::Kind::externalVideo, videos)});
    auto third = trackWith("", {imageSlot({"/app/share/quillora/logo.png", "/m/third.png"})});

    auto references = ProjectMedia::mediaReferences({first, second, third}, "/app/share/quillora");
    std::vector<std::pair<std::string, std::string>> listed;
    for (const auto& reference : references)
        listed.emplace_back(reference.trackName, reference.url.path().string());
    std::vector<std::pair<std::string, std::string>> expected = {
        {"Lights", "/m/a.gif"}, {"Lights", "/m/nested.png"}, {"Lights", "/m/after.png"},
        {"Track 2", "/m/clip.mov"}, {"Track 3", "/m/third.png"}};
    EXPECT_EQ(listed, expected);
    EXPECT_EQ(references[0].kind, MediaKind::gif);
    EXPECT_EQ(references[3].kind, MediaKind::video);
    EXPECT_EQ(references[4].kind, MediaKind::image);
}

TEST(ProjectMediaTest, AChainThatHoldsItselfIsListedOnce) {
    auto chain = Chain::createWithEffects({imageSlot({"/m/a.png"})});
    auto holder = VideoEffect::createEffect(ISFRenderWrapper::chain(chain));
    chain->videoEffects = {chain->videoEffects.get()[0], holder};
    auto slots = ProjectMedia::expandNestedChainSlots({holder});
    EXPECT_EQ(slots.size(), 3u);
}

TEST(ProjectMediaTest, RelinkingAnImageRenamesADefaultNameAndReloadsTheShownImage) {
    auto payload = std::make_shared<FakeMediaPayload>();
    auto item = ImageSourceWrapper::create(MediaURL::fileURL("/old/photo.png"));
    payload->images = ImageSelectValue::create({item});
    payload->shown = MediaURL::fileURL("/old/photo.png");
    auto track = trackWith("T", {mediaSlot(ISFRenderWrapper::Kind::image, payload)});
    auto references = ProjectMedia::mediaReferences({track}, {});
    ASSERT_EQ(references.size(), 1u);

    references[0].relink(MediaURL::fileURL("/new/picture.png"));
    EXPECT_EQ(item->url.get().path(), "/new/picture.png");
    EXPECT_EQ(item->name.get(), "picture");
    EXPECT_EQ(payload->shown->path(), "/new/picture.png");
    EXPECT_EQ(payload->reloads, 1);
}

TEST_F(ProjectMediaFilesTest, RelinksIntoThisProjectsMediaFolderOnlyWhereTheFileIs) {
    fs::path project = root / "Show.zor";
    writeFile(project / "media/Videos/clip.mov", "clip");
    writeFile(root / "secret.txt", "secret");
    struct Case {
        std::string stored;
        std::optional<std::string> relinkedTo;
    };
    std::vector<Case> cases = {
        {"/elsewhere/Old.zor/media/Videos/clip.mov", project.string() + "/media/Videos/clip.mov"},
        // The part after the last marker counts.
        {"/a.zor/media/x/Old.zor/media/Videos/clip.mov", project.string() + "/media/Videos/clip.mov"},
        {"/elsewhere/Old.zor/media/Videos/missing.mov", std::nullopt},
        {project.string() + "/media/Videos/clip.mov", std::nullopt},
        {"/elsewhere/clip.mov", std::nullopt},
    };
    for (const auto& c : cases) {
        auto record = std::make_shared<RecordedReference>();
        ProjectMedia::relinkIntoProjectMedia({recordingReference(c.stored, MediaKind::video, record)}, project);
        if (c.relinkedTo) {
            ASSERT_EQ(record->relinks.size(), 1u) << c.stored;
            EXPECT_EQ(record->relinks[0].path(), *c.relinkedTo);
        } else {
            EXPECT_TRUE(record->relinks.empty()) << c.stored;
        }
    }
}

TEST_F(ProjectMediaFilesTest, RelinkingNeverLeavesTheMediaFolder) {
    fs::path project = root / "Show.zor";
    fs::create_directories(project / "media");
    writeFile(root / "secret.txt", "secret");
    fs::create_symlink(root, project / "media" / "out");
    for (std::string stored : {"/x/Old.zor/media/out/secret.txt"}) {
        auto record = std::make_shared<RecordedReference>();
        ProjectMedia::relinkIntoProjectMedia({recordingReference(stored, MediaKind::video, record)}, project);
        EXPECT_TRUE(record->relinks.empty()) << stored;
    }
}

TEST_F(ProjectMediaFilesTest, RescueCopiesEachTemporaryFileOnceUnderAFreeName) {
    fs::path temporary = root / "tmp";
    fs::path target = root / "Show.zor/media";
    writeFile(temporary / "clip.mov", "new clip");
    writeFile(target / "Videos/clip.mov", "other clip");
    writeFile(root / "kept/photo.png", "photo");
    auto first = std::make_shared<RecordedReference>();
    auto second = std::make_shared<RecordedReference>();
    auto outside = std::make_shared<RecordedReference>();
    std::vector<ProjectMediaReference> references = {
        recordingReference(temporary / "clip.mov", MediaKind::video, first),
        recordingReference(temporary / "clip.mov", MediaKind::video, second),
        recordingReference(root / "kept/photo.png", MediaKind::image, outside)};

    EXPECT_EQ(ProjectMedia::rescueTemporaryMedia(references, target, {temporary}), 1);
    ASSERT_EQ(first->relinks.size(), 1u);
    ASSERT_EQ(second->relinks.size(), 1u);
    EXPECT_EQ(first->relinks[0].path(), target / "Videos/clip 2.mov");
    EXPECT_EQ(second->relinks[0], first->relinks[0]);
    EXPECT_TRUE(outside->relinks.empty());
    EXPECT_EQ(readFile(target / "Videos/clip 2.mov"), "new clip");
    EXPECT_EQ(readFile(target / "Videos/clip.mov"), "other clip");
}

TEST_F(ProjectMediaFilesTest, RescueTakesOnlyRealFilesInsideTemporaryFolders) {
    fs::path temporary = root / "tmp";
    fs::path target = root / "media";
    writeFile(root / "private/key.txt", "key");
    fs::create_directories(temporary);
    fs::create_symlink(root / "private/key.txt", temporary / "link.png");
    fs::create_directories(temporary / "folder.png");
    for (fs::path stored : {temporary / "link.png", temporary / ".." / "private/key.txt", temporary / "folder.png"}) {
        auto record = std::make_shared<RecordedReference>();
        EXPECT_EQ(ProjectMedia::rescueTemporaryMedia({recordingReference(stored, MediaKind::image, record)}, target,
                                                     {temporary}),
                  0)
            << stored;
        EXPECT_TRUE(record->relinks.empty()) << stored;
    }
    EXPECT_FALSE(fs::exists(target));
}

TEST_F(ProjectMediaFilesTest, CollectingCopiesOutsideFilesAndKeepsWhatIsInPlace) {
    fs::path project = root / "Show.zor";
    fs::path videos = project / "media/Videos";
    struct Case {
        std::string name;
        std::optional<std::string> existing;  // a file of the same name already collected
        std::string relinkedName;             // empty: not relinked
        int64_t copied;
        int64_t inPlace;
    };
    std::vector<Case> cases = {
        {"fresh.mov", std::nullopt, "fresh.mov", 1, 0},
        {"bigger.mov", std::string("longer bytes"), "bigger 2.mov", 1, 0},
        {"same.mov", std::string("content"), "same.mov", 0, 1},
        // Same name and size is not the same file.
        {"lookalike.mov", std::string("CONTENT"), "lookalike 2.mov", 1, 0},
    };
    for (const auto& c : cases) {
        writeFile(root / "outside" / c.name, "content");
        if (c.existing) writeFile(videos / c.name, *c.existing);
        auto record = std::make_shared<RecordedReference>();
        CollectMediaResult result = ProjectMedia::collectMedia(
            {recordingReference(root / "outside" / c.name, MediaKind::video, record)}, project);
        EXPECT_EQ(result.copiedCount, c.copied) << c.name;
        EXPECT_EQ(result.alreadyInPlaceCount, c.inPlace) << c.name;
        ASSERT_EQ(record->relinks.size(), 1u) << c.name;
        EXPECT_EQ(record->relinks[0].path(), videos / c.relinkedName);
        EXPECT_EQ(readFile(videos / c.relinkedName), "content") << c.name;
        if (c.existing) {
            EXPECT_EQ(readFile(videos / c.name), *c.existing) << c.name;
        }
    }
}

TEST_F(ProjectMediaFilesTest, CollectingReportsMissingFilesAndCopiesSharedFilesOnce) {
    fs::path project = root / "Show.zor";
    writeFile(project / "media/Videos/inside.mov", "inside");
    writeFile(root / "shared.png", "shared");
    auto inside = std::make_shared<RecordedReference>();
    auto sharedA = std::make_shared<RecordedReference>();
    auto sharedB = std::make_shared<RecordedReference>();
    auto missing = std::make_shared<RecordedReference>();
    CollectMediaResult result = ProjectMedia::collectMedia(
        {recordingReference(project / "media/Videos/inside.mov", MediaKind::video, inside),
         recordingReference(root / "shared.png", MediaKind::image, sharedA),
         recordingReference(root / "shared.png", MediaKind::image, sharedB),
         recordingReference(root / "gone/clip.mov", MediaKind::video, missing)},
        project);
    EXPECT_EQ(result.copiedCount, 1);
    EXPECT_EQ(result.alreadyInPlaceCount, 1);
    EXPECT_EQ(result.notFound, std::vector<std::string>{"Not found: clip.mov"});
    EXPECT_TRUE(result.failures.empty());
    EXPECT_TRUE(inside->relinks.empty());
    EXPECT_TRUE(missing->relinks.empty());
    ASSERT_EQ(sharedA->relinks.size(), 1u);
    ASSERT_EQ(sharedB->relinks.size(), 1u);
    EXPECT_EQ(sharedA->relinks[0].path(), project / "media/Images/shared.png");
    EXPECT_EQ(sharedB->relinks[0], sharedA->relinks[0]);

    fs::path empty = root / "Empty.zor";
    CollectMediaResult none = ProjectMedia::collectMedia({}, empty);
    EXPECT_EQ(none.copiedCount + none.alreadyInPlaceCount, 0);
    EXPECT_FALSE(fs::exists(empty / "media"));
}

TEST_F(ProjectMediaFilesTest, FreeNamesNumberTheStemBeforeTheExtension) {
    writeFile(root / "clip.mov", "a");
    writeFile(root / "clip 2.mov", "b");
    writeFile(root / "notes", "c");
    std::map<std::string, std::string> cases = {
        {"clip.mov", "clip 3.mov"}, {"notes", "notes 2"}, {"free.gif", "free.gif"}};
    for (const auto& [name, expected] : cases)
        EXPECT_EQ(ProjectMedia::uniqueFileURL(root, name), root / expected) << name;
}

}  // namespace
}  // namespace quillora
