#include "render/textures/QuilloraTextureManager.h"

#include <gtest/gtest.h>

#include "platform/clock/RenderClock.h"

namespace quillora {
namespace {

// The registry never looks inside an image; distinct stand-ins are enough to check identity.
QuilloraTextureManager::Image makeImage() {
    auto owner = std::make_shared<int>(0);
    return QuilloraTextureManager::Image(owner, reinterpret_cast<gpu::ImageBuffer*>(owner.get()));
}

class QuilloraTextureManagerTest : public ::testing::Test {
protected:
    void SetUp() override { RenderClock::setFixedTimeForTesting(100.0); }
    void TearDown() override { RenderClock::setFixedTimeForTesting(-1); }
    QuilloraTextureManager registry;
};

TEST_F(QuilloraTextureManagerTest, ReadsAreStampedEvenWhenNothingIsStored) {
    UUID id = UUID::random();
    EXPECT_FALSE(registry.isSourceRecentlyRead(id));
    EXPECT_EQ(registry.texture(id), nullptr);
    EXPECT_TRUE(registry.isSourceRecentlyRead(id));
    RenderClock::setFixedTimeForTesting(100.499);
    EXPECT_TRUE(registry.isSourceRecentlyRead(id));
    RenderClock::setFixedTimeForTesting(100.5);  // exactly 0.5 s is no longer recent
    EXPECT_FALSE(registry.isSourceRecentlyRead(id));
}

TEST_F(QuilloraTextureManagerTest, PeekDoesNotCountAsARead) {
    UUID id = UUID::random();
    auto image = makeImage();
    registry.setTexture(id, image);
    EXPECT_EQ(registry.peekTexture(id), image);
    EXPECT_FALSE(registry.isSourceRecentlyRead(id));
    EXPECT_EQ(registry.texture(id), image);
    registry.setTexture(id, nullptr);
    EXPECT_EQ(registry.texture(id), nullptr);
}

TEST_F(QuilloraTextureManagerTest, TapImageLivesAsLongAsItsLastSubscription) {
    UUID id = UUID::random();
    registry.unsubscribeTap(id);  // never subscribed: nothing happens
    EXPECT_FALSE(registry.hasTapSubscribers(id));
    registry.subscribeTap(id);
    registry.subscribeTap(id);
    auto image = makeImage();
    registry.setTapTexture(id, image);
    registry.unsubscribeTap(id);
    EXPECT_TRUE(registry.hasTapSubscribers(id));
    EXPECT_EQ(registry.tapTexture(id), image);
    registry.unsubscribeTap(id);
    EXPECT_FALSE(registry.hasTapSubscribers(id));
    EXPECT_EQ(registry.tapTexture(id), nullptr);
}

TEST_F(QuilloraTextureManagerTest, SettingNoTapImageOrRemovingTheTapLeavesTheCount) {
    UUID id = UUID::random();
    registry.subscribeTap(id);
    registry.setTapTexture(id, makeImage());
    registry.setTapTexture(id, nullptr);
    EXPECT_EQ(registry.tapTexture(id), nullptr);
    registry.setTapTexture(id, makeImage());
    registry.removeTap(id);
    EXPECT_EQ(registry.tapTexture(id), nullptr);
    EXPECT_TRUE(registry.hasTapSubscribers(id));
}

TEST_F(QuilloraTextureManagerTest, HighPrecisionConsumersAreTrackedPerSource) {
    UUID s1 = UUID::random(), s2 = UUID::random(), s3 = UUID::random();
    UUID consumer = UUID::random(), other = UUID::random();
    registry.addHighPrecisionConsumer(s1, consumer);
    registry.removeHighPrecisionConsumer(s1, consumer);
    EXPECT_FALSE(registry.hasHighPrecisionConsumers(s1));

    for (const UUID& s : {s1, s2, s3}) registry.addHighPrecisionConsumer(s, consumer);
    registry.addHighPrecisionConsumer(s2, other);
    registry.removeHighPrecisionConsumerEverywhere(consumer);
    EXPECT_FALSE(registry.hasHighPrecisionConsumers(s1));
    EXPECT_TRUE(registry.hasHighPrecisionConsumers(s2));
    EXPECT_FALSE(registry.hasHighPrecisionConsumers(s3));
}

TEST_F(QuilloraTextureManagerTest, EmbeddedChainRendersAreCachedPerInputUntilTheFrameClears) {
    UUID chain = UUID::random();
    auto inputA = makeImage(), inputB = makeImage();
    auto renderA = makeImage(), renderB = makeImage(), renderNone = makeImage();
    registry.setEmbeddedChainRender(chain, inputA, renderA);
    registry.setEmbeddedChainRender(chain, inputB, renderB);
    registry.setEmbeddedChainRender(chain, nullptr, renderNone);
    EXPECT_EQ(registry.embeddedChainRender(chain, inputA), renderA);
    EXPECT_EQ(registry.embeddedChainRender(chain, inputB), renderB);
    EXPECT_EQ(registry.embeddedChainRender(chain, nullptr), renderNone);
    EXPECT_EQ(registry.embeddedChainRender(UUID::random(), inputA), nullptr);
    registry.clearEmbeddedChainRenders();
    EXPECT_EQ(registry.embeddedChainRender(chain, inputA), nullptr);
    EXPECT_EQ(registry.embeddedChainRender(chain, inputB), nullptr);
}

// A new input may be allocated where a dropped one was; it must never receive the render made over
// the old one. The stand-ins below share one address and differ only in what keeps them alive.
TEST_F(QuilloraTextureManagerTest, AnEmbeddedChainRenderNeverReachesANewInputAtADroppedInputsAddress) {
    UUID chain = UUID::random();
    int address = 0;
    auto atAddress = [&](std::shared_ptr<int> owner) {
        return QuilloraTextureManager::Image(std::move(owner), reinterpret_cast<gpu::ImageBuffer*>(&address));
    };
    auto firstOwner = std::make_shared<int>(0);
    std::weak_ptr<int> firstAlive = firstOwner;
    auto render = makeImage();
    registry.setEmbeddedChainRender(chain, atAddress(firstOwner), render);
    firstOwner.reset();  // the producer drops its input mid-frame

    // Only an input that is really gone may have its address taken by a new one.
    auto next = firstAlive.expired() ? atAddress(std::make_shared<int>(0)) : makeImage();
    EXPECT_EQ(registry.embeddedChainRender(chain, next), nullptr);
    EXPECT_FALSE(firstAlive.expired());  // held until the frame clears
    registry.clearEmbeddedChainRenders();
    EXPECT_TRUE(firstAlive.expired());
}

TEST_F(QuilloraTextureManagerTest, SlotsNobodyWritesReadAsAbsent) {
    EXPECT_EQ(registry.positionTexture(UUID::random()), nullptr);
    EXPECT_EQ(registry.cameraDepthTexture("camera-1"), nullptr);
    auto projection = makeImage();
    registry.setProjectionOutputTexture(projection);
    EXPECT_EQ(registry.projectionOutputTexture(), projection);
    EXPECT_EQ(registry.projectionQuadMaskTexture(), nullptr);
}

}  // namespace
}  // namespace quillora
