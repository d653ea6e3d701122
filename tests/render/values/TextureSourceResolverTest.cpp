#include "render/values/TextureSourceResolver.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/appstate/AppState.h"
#include "model/appstate/PreviewedEffect.h"
#include "model/chain/Chain.h"
#include "model/global/RenderMutex.h"
#include "model/project/Project.h"
#include "model/values/TextureSource.h"
#include "model/values/TextureTapRegistry.h"
#include "model/values/TextureValue.h"
#include "platform/clock/RenderClock.h"
#include "platform/dispatch/SerialQueue.h"
#include "render/textures/QuilloraTextureManager.h"
#include "render/values/EmbeddedChainHost.h"
#include "tests/model/support/RenderFrameDriver.h"

namespace quillora {
namespace {

using Image = TextureSourceResolver::Image;

// The resolver never looks inside an image; distinct stand-ins are enough to check identity.
Image makeImage() {
    auto owner = std::make_shared<int>(0);
    return Image(owner, reinterpret_cast<gpu::ImageBuffer*>(owner.get()));
}

// The compositor's side, recording what the resolver asks of it.
class FakeHost final : public EmbeddedChainHost {
public:
    void updateParameters(Chain& chain, Project&) override { calls.push_back("update " + chain.name.get()); }
    Image render(Chain& chain, Project&, const Image& input, const PreviewedEffect* previewed) override {
        calls.push_back("render " + chain.name.get());
        renderedInputs.push_back(input.get());
        previews.push_back(previewed);
        return output;
    }

    Image output = makeImage();
    std::vector<std::string> calls;
    std::vector<const gpu::ImageBuffer*> renderedInputs;
    std::vector<const PreviewedEffect*> previews;
};

class TextureSourceResolverTest : public ::testing::Test {
protected:
    void SetUp() override {
        RenderClock::setFixedTimeForTesting(10.0);
        chain->name = "Offscreen Blur";
        project->embeddedChains = {chain};
        project->setAppState(window);
        resolver.setEmbeddedChainHost(host);
        renderMutexWriteQueue().sync([] {});
    }
    void TearDown() override { RenderClock::setFixedTimeForTesting(-1); }

    QuilloraTextureManager registry;
    TextureSourceResolver resolver{registry};
    std::shared_ptr<FakeHost> host = std::make_shared<FakeHost>();
    std::shared_ptr<Chain> chain = Chain::create();
    std::shared_ptr<Project> project = Project::create();
    std::shared_ptr<AppState> window = std::make_shared<AppState>();
    Image input = makeImage();
};

TEST_F(TextureSourceResolverTest, ReadsEachKindFromTheRegistry) {
    UUID track = UUID::random();
    UUID tap = UUID::random();
    Image trackImage = makeImage();
    Image tapImage = makeImage();
    Image projection = makeImage();
    Image mask = makeImage();
    registry.setTexture(track, trackImage);
    registry.setTapTexture(tap, tapImage);
    registry.setProjectionOutputTexture(projection);
    registry.setProjectionQuadMaskTexture(mask);

    struct Case {
        TextureSource source;
        Image expected;
    };
    const Case cases[] = {
        {TextureSource::track(track), trackImage},
        {TextureSource::track(UUID::random()), nullptr},
        {TextureSource::fluidVolume(track), nullptr},
        {TextureSource::cameraDepth("no such camera"), nullptr},
        {TextureSource::effectOutput(tap), tapImage},
        {TextureSource::chainOutput(tap), tapImage},
        {TextureSource::chainOutput(UUID::random()), nullptr},
        {TextureSource::inputTexture(), input},
        {TextureSource::projectionOutput(), projection},
        {TextureSource::projectionQuadMask(), mask},
    };
    for (const Case& c : cases)
        EXPECT_EQ(resolver.resolveTexture(c.source, input, project.get()), c.expected)
            << static_cast<int>(c.source.kind());
    EXPECT_TRUE(registry.isSourceRecentlyRead(track));  // a track read is stamped
}

TEST_F(TextureSourceResolverTest, AnEmbeddedChainIsRenderedOncePerFrameAndInput) {
    TextureSource source = TextureSource::embeddedChain(chain->id);
    EXPECT_EQ(resolver.resolveTexture(source, input, project.get()), host->output);
    EXPECT_EQ(resolver.resolveTexture(source, input, project.get()), host->output);
    EXPECT_EQ(host->calls, (std::vector<std::string>{"update Offscreen Blur", "render Offscreen Blur"}));
    ASSERT_EQ(host->renderedInputs.size(), 1u);
    EXPECT_EQ(host->renderedInputs[0], input.get());

    Image otherInput = makeImage();
    resolver.resolveTexture(source, otherInput, project.get());
    EXPECT_EQ(host->calls.size(), 4u);

    registry.clearEmbeddedChainRenders();  // the start of the next frame
    resolver.resolveTexture(source, input, project.get());
    EXPECT_EQ(host->calls.size(), 6u);
}

TEST_F(TextureSourceResolverTest, AMissingEmbeddedChainFallsBackToTheInput) {
    EXPECT_EQ(resolver.resolveTexture(TextureSource::embeddedChain(UUID::random()), input, project.get()), input);
    EXPECT_EQ(resolver.resolveTexture(TextureSource::embeddedChain(chain->id), input, nullptr), input);
    EXPECT_TRUE(host->calls.empty());
}

TEST_F(TextureSourceResolverTest, AChainTakenOutOfTheProjectIsGoneFromTheNextWriteOn) {
    TextureSource source = TextureSource::embeddedChain(chain->id);
    {
        testing::HeldFrame frame;
        project->embeddedChains = std::vector<std::shared_ptr<Chain>>{};
        // The frame running now still finds the chain.
        EXPECT_EQ(project->cachedEmbeddedChain(chain->id), chain.get());
    }
    renderMutexWriteQueue().sync([] {});
    EXPECT_EQ(resolver.resolveTexture(source, input, project.get()), input);
    EXPECT_TRUE(host->calls.empty());
}

TEST_F(TextureSourceResolverTest, AChainThatRendersNothingGivesNoneAndIsNotCached) {
    host->output = nullptr;
    TextureSource source = TextureSource::embeddedChain(chain->id);
    EXPECT_EQ(resolver.resolveTexture(source, input, project.get()), nullptr);
    EXPECT_EQ(registry.embeddedChainRender(chain->id, input), nullptr);
}

TEST_F(TextureSourceResolverTest, TheChainRendersWithThePreviewTargetingIt) {
    TextureSource source = TextureSource::embeddedChain(chain->id);
    window->cachedPreviewedFX = std::make_shared<PreviewedEffect>(PreviewedEffect{UUID::random()});
    resolver.resolveTexture(source, input, project.get());
    auto previewed = std::make_shared<PreviewedEffect>(PreviewedEffect{chain->id});
    window->cachedPreviewedFX = previewed;
    registry.clearEmbeddedChainRenders();
    resolver.resolveTexture(source, input, project.get());
    window.reset();
    registry.clearEmbeddedChainRenders();
    resolver.resolveTexture(source, input, project.get());
    EXPECT_EQ(host->previews, (std::vector<const PreviewedEffect*>{nullptr, previewed.get(), nullptr}));
}

TEST(TextureSourceResolverTapTest, TexturesValuesSubscribeTapsInTheProcessRegistry) {
    UUID tap = UUID::random();
    auto early = TextureValue::create(TextureSource::effectOutput(tap));  // before the engine attaches
    TextureSourceResolver::shared();
    QuilloraTextureManager& registry = QuilloraTextureManager::shared();
    EXPECT_TRUE(registry.hasTapSubscribers(tap));
    auto second = TextureValue::create(TextureSource::effectOutput(tap));
    registry.setTapTexture(tap, makeImage());
    early.reset();
    EXPECT_TRUE(registry.hasTapSubscribers(tap));
    EXPECT_NE(registry.tapTexture(tap), nullptr);
    second.reset();
    EXPECT_FALSE(registry.hasTapSubscribers(tap));
    EXPECT_EQ(registry.tapTexture(tap), nullptr);
}

TEST(TextureSourceResolverTapTest, ReselectingTheOnlySubscriptionDropsTheCapturedImage) {
    UUID tap = UUID::random();
    TextureSourceResolver::attachTapRegistry();
    QuilloraTextureManager& registry = QuilloraTextureManager::shared();
    auto value = TextureValue::create(TextureSource::effectOutput(tap));
    registry.setTapTexture(tap, makeImage());
    value->setSelectedSource(TextureSource::effectOutput(tap));
    EXPECT_TRUE(registry.hasTapSubscribers(tap));
    EXPECT_EQ(registry.tapTexture(tap), nullptr);
}

}  // namespace
}  // namespace quillora
