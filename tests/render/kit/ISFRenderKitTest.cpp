#include "render/kit/ISFRenderKit.h"

#include <gtest/gtest.h>

#include <thread>

#include "platform/gpu/BufferCopier.h"
#include "platform/gpu/BufferPool.h"
#include "platform/gpu/ContextFamily.h"
#include "platform/gpu/GLContext.h"
#include "platform/gpu/ImageBuffer.h"
#include "render/kit/GLSceneOperations.h"
#include "tests/support/HeadlessGL.h"
#include "tests/support/LogCapture.h"

namespace quillora {
namespace {

using gpu::GLPixelFormat;

constexpr const char* noDefaultLine =
    "[GL-DEBUG-PIXELFORMAT] defaultPixelFormat nil (active display mask=4294967295), using screen-independent fallback";
constexpr const char* noAcceleratedLine = "[GL-DEBUG-PIXELFORMAT] accelerated fallback nil, using software renderer";

struct FakeScene {
    std::optional<GLPixelFormat> defaultFormat;
    bool acceleratedWorks = true;
    std::vector<std::vector<int>> requests;

    GLSceneOperations operations() {
        return GLSceneOperations{
            [this] { return defaultFormat; },
            [] { return 0xFFFF'FFFFu; },
            [this](std::initializer_list<int> attributes) -> std::optional<GLPixelFormat> {
                requests.emplace_back(attributes);
                bool accelerated = std::find(attributes.begin(), attributes.end(), GLPixelFormat::Accelerated) !=
                                   attributes.end();
                if (accelerated && !acceleratedWorks) return std::nullopt;
                return GLPixelFormat::fromAttributes(attributes);
            },
        };
    }
};

TEST(ISFRenderKitPixelFormatTest, UsesTheDefaultFormatSilently) {
    GLPixelFormat marked;
    marked.minorVersion = 6;  // recognisably the scene's own
    FakeScene scene;
    scene.defaultFormat = marked;
    testing::LogCapture log;
    EXPECT_EQ(ISFRenderKit::defaultGLPixelFormat(scene.operations()), marked);
    EXPECT_TRUE(log.linesStartingWith("[GL-DEBUG-PIXELFORMAT]").empty());
    EXPECT_TRUE(scene.requests.empty());
}

TEST(ISFRenderKitPixelFormatTest, FallsBackToTheScreenIndependentFormatOnEveryCall) {
    FakeScene scene;
    testing::LogCapture log;
    for (int call = 0; call < 2; ++call) {
        auto format = ISFRenderKit::defaultGLPixelFormat(scene.operations());
        EXPECT_EQ(format.attributes, (std::vector<int>{73, 96}));
    }
    EXPECT_EQ(log.linesStartingWith("[GL-DEBUG-PIXELFORMAT]"), (std::vector<std::string>{noDefaultLine, noDefaultLine}));
    EXPECT_EQ(scene.requests[0], (std::vector<int>{73, 96, 0}));
}

TEST(ISFRenderKitPixelFormatTest, FallsBackToTheSoftwareRendererWhenAccelerationIsRefused) {
    FakeScene scene;
    scene.acceleratedWorks = false;
    testing::LogCapture log;
    auto format = ISFRenderKit::defaultGLPixelFormat(scene.operations());
    EXPECT_EQ(format.attributes, (std::vector<int>{96}));
    EXPECT_EQ(log.linesStartingWith("[GL-DEBUG-PIXELFORMAT]"),
              (std::vector<std::string>{noDefaultLine, noAcceleratedLine}));
    EXPECT_EQ(scene.requests, (std::vector<std::vector<int>>{{73, 96, 0}, {96, 0}}));
}

TEST(ISFRenderKitPixelFormatTest, TheSystemSceneAlwaysHasAFormat) {
    testing::LogCapture log;
    auto format = ISFRenderKit::defaultGLPixelFormat();
    EXPECT_EQ(format, GLPixelFormat{});
    EXPECT_TRUE(log.lines().empty());
}

class ISFRenderKitTest : public testing::HeadlessGL {};

TEST_F(ISFRenderKitTest, EveryKitRefersToTheSameThreeObjects) {
    ISFRenderKit first;
    ISFRenderKit second;
    ASSERT_TRUE(first.context && first.bufferPool && first.bufferCopier);
    EXPECT_EQ(first.context, second.context);
    EXPECT_EQ(first.bufferPool, second.bufferPool);
    EXPECT_EQ(first.bufferCopier, second.bufferCopier);
    EXPECT_EQ(first.context, gpu::ContextFamily::root());
    EXPECT_EQ(first.bufferPool, gpu::BufferPool::global());
    EXPECT_EQ(first.bufferPool->sharedContext(), first.context);
    EXPECT_EQ(first.bufferCopier->sharedContext(), first.context);
}

TEST_F(ISFRenderKitTest, KitsMadeOnManyThreadsAtOnceStillShareOneSetOfObjects) {
    std::vector<std::unique_ptr<ISFRenderKit>> kits(6);
    std::vector<std::thread> threads;
    for (auto& kit : kits) threads.emplace_back([&kit] { kit = std::make_unique<ISFRenderKit>(); });
    for (auto& thread : threads) thread.join();
    for (auto& kit : kits) {
        EXPECT_EQ(kit->context, kits[0]->context);
        EXPECT_EQ(kit->bufferPool, kits[0]->bufferPool);
        EXPECT_EQ(kit->bufferCopier, kits[0]->bufferCopier);
    }
    EXPECT_TRUE(kits[0]->bufferPool);
}

TEST_F(ISFRenderKitTest, ThePoolAndCopierOfAKitWorkTogether) {
    ISFRenderKit kit;
    auto source = kit.bufferPool->allocBuffer(2, 2);
    auto destination = kit.bufferPool->allocBGR2DTexSized(2, 2);
    ASSERT_TRUE(source && destination);
    const std::uint8_t pixels[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    source->texture().upload(std::span<const std::uint8_t>(pixels));
    ASSERT_TRUE(kit.bufferCopier->copy(*source, *destination));
    EXPECT_EQ(destination->texture().readPixels(),
              (std::vector<std::uint8_t>{3, 2, 1, 4, 7, 6, 5, 8, 11, 10, 9, 12, 15, 14, 13, 16}));
}

}  // namespace
}  // namespace quillora
