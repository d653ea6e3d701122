#include "model/values/playlists/TextValueWrapper.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "model/values/BoolValue.h"
#include "model/values/playlists/TextRasterizer.h"
#include "platform/coding/Codable.h"
#include "platform/gpu/ImageBuffer.h"
#include "platform/gpu/Texture.h"
#include "tests/model/values/playlists/PlaylistTestSupport.h"
#include "tests/support/HeadlessGL.h"

namespace quillora {
namespace {

using testing::runFrame;
using testing::settle;

// Draws nothing but remembers what it was asked; hands out a prepared GPU image.
class FakeRasterizer : public TextRasterizer {
public:
    std::optional<RasterImage> rasterize(const TextCanvas& canvas, int width, int height) override {
        drawn.push_back(canvas);
        RasterImage image;
        image.width = width;
        image.height = height;
        image.pixels.assign(static_cast<size_t>(width) * height * 4, 0);
        return image;
    }
    std::shared_ptr<gpu::ImageBuffer> makeBuffer(const RasterImage&) override {
        ++buffersMade;
        return prepared;
    }
    std::vector<TextCanvas> drawn;
    int buffersMade = 0;
    std::shared_ptr<gpu::ImageBuffer> prepared;
};

class TextValueWrapperTest : public ::testing::Test {
protected:
    void SetUp() override {
        MainQueue::drain();
        TextRasterizer::setShared(rasterizer);
    }
    void TearDown() override {
        TextRasterizer::setShared(nullptr);
        settle();
    }
    // One frame's request, as a text layer makes it.
    std::shared_ptr<gpu::ImageBuffer> request(TextValueWrapper& item, const std::string& font = "Helvetica",
                                              RGBA color = {1, 1, 1, 1}, double width = 320, double height = 180) {
        std::shared_ptr<gpu::ImageBuffer> answer;
        runFrame([&] { answer = item.textureBuffer(font, true, color, width, height); });
        return answer;
    }
    std::shared_ptr<FakeRasterizer> rasterizer = std::make_shared<FakeRasterizer>();
};

TEST_F(TextValueWrapperTest, TheFirstRequestsWaitForOneRenderingAndThenGetABuffer) {
    QUILLORA_REQUIRE_GL();
    rasterizer->prepared = gpu::ImageBuffer::make(*gpu::Texture::create(4, 4, gpu::PixelFormat::RGBA8));
    ASSERT_TRUE(rasterizer->prepared);
    auto item = TextValueWrapper::create("Hello");
    EXPECT_EQ(request(*item), nullptr);
    EXPECT_TRUE(item->pendingRender());
    EXPECT_EQ(request(*item), nullptr);
    // Counted by what was drawn: the buffer made above may post its own main-queue work.
    MainQueue::drain();
    ASSERT_EQ(rasterizer->drawn.size(), 1u) << "two requests, one rendering";
    EXPECT_EQ(rasterizer->drawn[0], (TextCanvas{"Hello", "Helvetica", true, {1, 1, 1, 1}}));
    settle();
    EXPECT_FALSE(item->pendingRender());
    EXPECT_EQ(request(*item), rasterizer->prepared);
    EXPECT_EQ(request(*item), rasterizer->prepared);
    EXPECT_EQ(rasterizer->buffersMade, 1);
    MainQueue::drain();
    EXPECT_EQ(rasterizer->drawn.size(), 1u) << "a ready buffer asks for nothing more";
}

TEST_F(TextValueWrapperTest, OnlyAChangedSettingRendersAgain) {
    auto item = TextValueWrapper::create("Hello");
    request(*item);
    MainQueue::drain();
    settle();
    // Counted by what was drawn, not by main-queue tasks, which other work may add.
    request(*item, "Helvetica", RGBA{1, 1, 1, 1});
    MainQueue::drain();
    EXPECT_EQ(rasterizer->drawn.size(), 1u);
    request(*item, "Courier");
    MainQueue::drain();
    EXPECT_EQ(rasterizer->drawn.size(), 2u);
    settle();
    request(*item, "Courier", RGBA{1, 1, 1, 1}, 320, 181);
    MainQueue::drain();
    EXPECT_EQ(rasterizer->drawn.size(), 3u);
}

TEST_F(TextValueWrapperTest, AnEditReachesTheRenderSideBeforeItIsDrawn) {
    auto item = TextValueWrapper::create("Hello");
    request(*item);
    MainQueue::drain();
    settle();
    auto firstImage = item->image();
    {
        testing::HeldFrame runningFrame;
        item->setText("World");
        EXPECT_EQ(item->text(), "World");
        EXPECT_EQ(item->threadText(), "Hello");
    }
    settle();
    EXPECT_EQ(item->threadText(), "World");
    request(*item);
    // The old image is kept until the new one exists.
    EXPECT_EQ(item->image(), firstImage);
    MainQueue::drain();
    settle();
    EXPECT_EQ(rasterizer->drawn.back().text, "World");
    EXPECT_NE(item->image(), firstImage);
    EXPECT_EQ(item->lastRenderedText(), std::optional<std::string>("World"));
}

TEST_F(TextValueWrapperTest, AnEmptySizeIsNotAskedForAgainUntilItChanges) {
    auto item = TextValueWrapper::create("Hello");
    request(*item, "Helvetica", {1, 1, 1, 1}, 0, 0);
    MainQueue::drain();
    settle();
    EXPECT_FALSE(item->pendingRender());
    EXPECT_FALSE(item->image());
    // Counted by what was drawn, not by main-queue tasks, which other work may add.
    const size_t drawn = rasterizer->drawn.size();
    request(*item, "Helvetica", {1, 1, 1, 1}, 0, 0);
    MainQueue::drain();
    EXPECT_EQ(rasterizer->drawn.size(), drawn);
    request(*item, "Helvetica", {1, 1, 1, 1}, 100, 50);
    MainQueue::drain();
    EXPECT_EQ(rasterizer->drawn.size(), drawn + 1);
    settle();
    EXPECT_TRUE(item->image());
}

TEST_F(TextValueWrapperTest, AGoneItemRendersNothing) {
    auto item = TextValueWrapper::create("Hello");
    request(*item);
    item.reset();
    settle();
    MainQueue::drain();
    EXPECT_TRUE(rasterizer->drawn.empty());
}

TEST_F(TextValueWrapperTest, StoredFormKeepsTextAndTriggerButNotTheIdentity) {
    auto item = TextValueWrapper::create("Line one\nLine two");
    item->trigger()->setIsOn(true);
    nlohmann::json stored = encodeToJSON(*item);
    EXPECT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored["text"], "Line one\nLine two");
    auto read = decodeFromJSON<std::shared_ptr<TextValueWrapper>>(stored);
    EXPECT_NE(read->id(), item->id());
    EXPECT_EQ(read->threadText(), "Line one\nLine two");
    EXPECT_TRUE(read->trigger()->isOn());

    stored.erase("trigger");
    read = decodeFromJSON<std::shared_ptr<TextValueWrapper>>(stored);
    EXPECT_FALSE(read->trigger()->isOn());

    for (const nlohmann::json& damaged : {nlohmann::json{{"trigger", stored}}, nlohmann::json{{"text", 4}}}) {
        try {
            decodeFromJSON<std::shared_ptr<TextValueWrapper>>(damaged);
            ADD_FAILURE();
        } catch (const DecodingError& error) {
            EXPECT_EQ(error.kind(), DecodingError::Kind::typeMismatch);
            EXPECT_EQ(error.typeName(), "TextValueWrapper");
            EXPECT_FALSE(error.underlyingError());
        }
    }
    settle();
}

TEST_F(TextValueWrapperTest, ADraggedItemTravelsAsItsStoredForm) {
    auto item = TextValueWrapper::create("Drag me");
    auto dropped = TextValueWrapper::fromTransferJSON(item->transferJSON());
    ASSERT_TRUE(dropped);
    EXPECT_EQ(dropped->text(), "Drag me");
    EXPECT_EQ(TextValueWrapper::fromTransferJSON("{not json"), nullptr);
    settle();
}

}  // namespace
}  // namespace quillora
