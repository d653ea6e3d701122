#include "render/track/TrackRenderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "model/chain/Chain.h"
#include "model/chain/ChainThumbnailManager.h"
#include "model/global/RenderMutex.h"
#include "model/project/Project.h"
#include "model/project/RenderSize.h"
#include "model/track/ISFMixer.h"
#include "model/track/Track.h"
#include "model/track/TrackMapping.h"
#include "model/track/TrackType.h"
#include "model/values/BoolValue.h"
#include "model/values/FloatValue.h"
#include "model/values/SelectValue.h"
#include "platform/clock/RenderClock.h"
#include "platform/dispatch/MainQueue.h"
#include "platform/gpu/Texture.h"
#include "render/isf/BundledShaders.h"
#include "render/textures/QuilloraTextureManager.h"
#include "render/track/TrackRenderState.h"
#include "tests/model/support/RenderFrameDriver.h"
#include "tests/support/HeadlessGL.h"

namespace quillora {
namespace {

using Image = std::shared_ptr<gpu::ImageBuffer>;
using Colour = std::array<double, 4>;
using Frame = TrackRenderer::Frame;

const std::filesystem::path kShaderFolder = std::filesystem::path(QUILLORA_SOURCE_DIR) / "shaders";
constexpr int kSide = 8;
const Colour kRed{1, 0, 0, 1};
const Colour kBlue{0, 0, 1, 1};
const Colour kGreen{0, 1, 0, 1};

#define EXPECT_COLOUR_NEAR(actual, expected, label)                                                   \
    for (size_t channel = 0; channel < 4; ++channel)                                                \
        EXPECT_NEAR((actual)[channel], (expected)[channel], 2.5 / 255.0) << (label) << " channel " << channel;

class TrackRendererTest : public testing::HeadlessGL {
protected:
    void SetUp() override {
        HeadlessGL::SetUp();
        BundledShaders::setFolder(kShaderFolder);
        RenderClock::setFixedTimeForTesting(100);
        project = Project::create();
        size.setCustomSize(kSide, kSide);
    }
    void TearDown() override {
        testing::settle();
        RenderClock::setFixedTimeForTesting(-1);
        BundledShaders::setFolder(std::nullopt);
    }

    static Image solid(const Colour& colour) {
        auto texture = gpu::Texture::create(kSide, kSide, gpu::PixelFormat::RGBA8);
        std::vector<std::uint8_t> pixels(static_cast<size_t>(kSide * kSide * 4));
        for (size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = static_cast<std::uint8_t>(std::lround(colour[i % 4] * 255.0));
        texture->upload(std::span<const std::uint8_t>(pixels));
        return gpu::ImageBuffer::make(std::move(*texture));
    }
    static Colour centre(const Image& buffer) { return at(buffer, buffer->width() / 2, buffer->height() / 2); }
    static Colour at(const Image& buffer, int x, int y) {
        auto data = buffer->texture().readFloats();
        size_t i = static_cast<size_t>((y * buffer->width() + x) * 4);
        if (buffer->pixelFormat() == gpu::PixelFormat::BGRA8) return {data[i + 2], data[i + 1], data[i], data[i + 3]};
        return {data[i], data[i + 1], data[i + 2], data[i + 3]};
    }

    // A track of one or more empty chains, the first live, as a new track is set up.
    static std::shared_ptr<Track> track(size_t chains = 1, bool master = false) {
        std::vector<std::shared_ptr<Chain>> modules;
        for (size_t i = 0; i < chains; ++i) modules.push_back(Chain::create());
        auto made = Track::create(modules, false, master);
        testing::settle();
        return made;
    }

    // Runs the body as a frame on this thread, where the GL context is current.
    template <class Body>
    static auto inFrame(Body body) {
        std::lock_guard frame(renderMutex());
        beginRenderPass();
        auto result = body();
        endRenderPass();
        return result;
    }

    // The mixer's mix follows the fader: set it and run the track's per-frame update.
    void setLevel(Track& subject, float level) {
        subject.fader()->setManualSmoothing(0);
        subject.fader()->applyValue(level);
        inFrame([&] {
            subject.updateRenderValues(project.get(), RenderClock::now());
            return 0;
        });
        ASSERT_FLOAT_EQ(subject.mixer()->dryWet()->renderedValue(), level);
    }

    Image renderOver(Track& subject, const Image& base, Frame frame = {}) {
        frame.base = base;
        frame.accumulated = base;
        return inFrame([&] { return TrackRenderer::render(subject, *project, base, nullptr, size, frame); });
    }

    std::shared_ptr<Project> project;
    RenderSize size;
};

TEST_F(TrackRendererTest, TrackWithoutChainReturnsItsBase) {
    auto empty = Track::create();
    testing::settle();
    auto base = solid(kRed);
    auto input = solid(kBlue);
    Frame frame;
    frame.base = base;
    EXPECT_EQ(inFrame([&] { return TrackRenderer::render(*empty, *project, input, nullptr, size, frame); }), base);
    EXPECT_EQ(inFrame([&] { return TrackRenderer::render(*empty, *project, input, nullptr, size); }), input);
    EXPECT_FALSE(empty->isRunning);
}

TEST_F(TrackRendererTest, EmptyChainPassesTheInputThroughAndPublishesIt) {
    auto subject = track();
    setLevel(*subject, 1);
    auto input = solid(kGreen);
    Image result = inFrame([&] { return TrackRenderer::render(*subject, *project, input, nullptr, size); });
    ASSERT_NE(result, nullptr);
    EXPECT_COLOUR_NEAR(centre(result), kGreen, "result");
    Image published = QuilloraTextureManager::shared().peekTexture(subject->id);
    ASSERT_NE(published, nullptr);
    EXPECT_COLOUR_NEAR(centre(published), kGreen, "published");
    EXPECT_TRUE(subject->isRunning);
    EXPECT_TRUE(subject->activeChainCache().lock()->isRunning());
}

TEST_F(TrackRendererTest, LiveChainKeepsItsLastFrameAndOffersItForItsThumbnail) {
    auto subject = track();
    setLevel(*subject, 1);
    std::shared_ptr<Chain> live = subject->activeChainCache().lock();
    ASSERT_TRUE(live);
    auto& thumbnails = ChainThumbnailManager::shared();
    struct Step {
        const char* what;
        Colour input;
        bool request;
        Colour captured;
    };
    // The first frame is kept as the missing thumbnail; later ones only when one is asked for.
    const Step steps[] = {
        {"missing thumbnail", kGreen, false, kGreen},
        {"held thumbnail", kRed, false, kGreen},
        {"requested", kBlue, true, kBlue},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        if (step.request) thumbnails.request(live->id);
        Image result = inFrame([&] { return TrackRenderer::render(*subject, *project, solid(step.input), nullptr, size); });
        ASSERT_NE(live->lastRenderedTexture, nullptr);
        EXPECT_COLOUR_NEAR(centre(live->lastRenderedTexture), step.input, "last rendered");
        Image captured = thumbnails.capturedFrame(live->id);
        ASSERT_NE(captured, nullptr);
        EXPECT_COLOUR_NEAR(centre(captured), step.captured, "captured");
        EXPECT_FALSE(thumbnails.isPending(live->id));
        ASSERT_NE(result, nullptr);
    }

    // A disabled chain renders nothing, so its last frame stays.
    Image kept = live->lastRenderedTexture;
    live->isEnabled = false;
    testing::settle();
    inFrame([&] { return TrackRenderer::render(*subject, *project, solid(kRed), nullptr, size); });
    EXPECT_EQ(live->lastRenderedTexture, kept);
}

TEST_F(TrackRendererTest, InputOfAnotherSizeIsBroughtToTheRenderSize) {
    auto subject = track();
    setLevel(*subject, 1);
    RenderSize larger;
    larger.setCustomSize(16, 16);
    Image result = inFrame([&] { return TrackRenderer::render(*subject, *project, solid(kRed), nullptr, larger); });
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->width(), 16);
    EXPECT_EQ(result->height(), 16);
    EXPECT_COLOUR_NEAR(centre(result), kRed, "resized");
}

TEST_F(TrackRendererTest, HiddenTrackReturnsItsBaseAndStopsItsChain) {
    struct Case {
        const char* label;
        bool muted;
        float dryWet;
    };
    for (const Case& row : {Case{"muted", true, 1.0f}, Case{"faded out", false, 0.0f}}) {
        auto subject = track();
        setLevel(*subject, 1);
        auto base = solid(kRed);
        renderOver(*subject, base);
        ASSERT_TRUE(subject->isRunning) << row.label;
        QuilloraTextureManager::shared().setTexture(subject->id, nullptr);

        subject->isMuted()->setIsOn(row.muted);
        setLevel(*subject, row.dryWet);
        testing::settle();
        EXPECT_EQ(renderOver(*subject, base), base) << row.label;
        EXPECT_FALSE(subject->isRunning) << row.label;
        EXPECT_FALSE(subject->activeChainCache().lock()->isRunning()) << row.label;
        EXPECT_EQ(QuilloraTextureManager::shared().peekTexture(subject->id), nullptr) << row.label;
    }
}

// A cued track renders in the background even when nothing of it shows.
TEST_F(TrackRendererTest, CuedTrackAtZeroRendersInTheBackgroundAndReturnsTheBase) {
    auto subject = track();
    setLevel(*subject, 0);
    auto base = solid(kRed);
    Frame frame;
    frame.cuedTrackID = subject->id;
    EXPECT_EQ(renderOver(*subject, base, frame), base);
    EXPECT_TRUE(subject->isRunning);
    Image published = QuilloraTextureManager::shared().peekTexture(subject->id);
    ASSERT_NE(published, nullptr);
    EXPECT_COLOUR_NEAR(centre(published), kRed, "published");
}

TEST_F(TrackRendererTest, VisibilityFollowsMuteSoloAndTheMaster) {
    struct Case {
        const char* label;
        bool master;
        bool effectBus;
        bool muted;
        bool soloed;
        bool anySoloed;
        bool visible;
    };
    const std::vector<Case> cases{
        {"plain", false, false, false, false, false, true},
        {"another track soloed", false, false, false, false, true, false},
        {"soloed", false, false, false, true, true, true},
        {"effect bus, another soloed", false, true, false, false, true, true},
        {"soloed effect bus", false, true, false, true, true, true},
        {"muted and soloed", false, false, true, true, true, false},
        {"master muted, another soloed", true, false, true, false, true, true},
    };
    for (const Case& row : cases) {
        auto subject = row.master ? track(1, true) : track();
        if (row.effectBus) subject->trackType = TrackType::effectBus;
        subject->completeSetup();
        subject->isMuted()->setIsOn(row.muted);
        subject->isSoloed()->setIsOn(row.soloed);
        setLevel(*subject, 1);
        testing::settle();
        Frame frame;
        frame.anyTrackSoloed = row.anySoloed;
        EXPECT_EQ(TrackRenderer::isVisible(*subject, frame), row.visible) << row.label;
    }
}

TEST_F(TrackRendererTest, MasterTrackReturnsItsOwnImage) {
    auto master = track(1, true);
    setLevel(*master, 1);
    master->isMuted()->setIsOn(true);
    testing::settle();
    Image result = renderOver(*master, solid(kBlue));
    ASSERT_NE(result, nullptr);
    EXPECT_COLOUR_NEAR(centre(result), kBlue, "master");
}

// The track's mixer lays its image over the base; at half wet with a mix the two meet halfway.
TEST_F(TrackRendererTest, TrackBlendsOverTheBaseWithItsMixer) {
    auto subject = track();
    subject->mixer()->blendMode = ISFMixer::BlendMode::mix;
    subject->mixer()->refreshActiveBlendMode();
    setLevel(*subject, 0.5f);
    testing::settle();
    Frame frame;
    frame.base = solid(kRed);
    Image result = inFrame([&] { return TrackRenderer::render(*subject, *project, solid(kBlue), nullptr, size, frame); });
    ASSERT_NE(result, nullptr);
    EXPECT_COLOUR_NEAR(centre(result), (Colour{0.5, 0, 0.5, 1}), "half mix");
}

TEST_F(TrackRendererTest, SkippingTheOutputStageReturnsTheTrackImage) {
    auto subject = track();
    setLevel(*subject, 0.5f);
    Frame frame;
    frame.base = solid(kRed);
    frame.skipOutputStage = true;
    auto input = solid(kGreen);
    Image result = inFrame([&] { return TrackRenderer::render(*subject, *project, input, nullptr, size, frame); });
    EXPECT_EQ(result, input);
}

TEST_F(TrackRendererTest, CornerPinAtTheUnitSquareLeavesTheImage) {
    auto subject = track();
    setLevel(*subject, 1);
    subject->outputMapping()->setEnabled(true);
    subject->completeSetup();
    testing::settle();
    ASSERT_TRUE(subject->cachedOutputMapping()->renderSnapshot().enabled);
    Image result = inFrame([&] { return TrackRenderer::render(*subject, *project, solid(kGreen), nullptr, size); });
    ASSERT_NE(result, nullptr);
    EXPECT_COLOUR_NEAR(centre(result), kGreen, "pinned");
    ASSERT_TRUE(subject->renderState && subject->renderState->mappingShader);
}

// Right corners pulled to the middle: the image fills the left half only.
TEST_F(TrackRendererTest, CornerPinSqueezesTheImageIntoItsQuad) {
    auto subject = track();
    setLevel(*subject, 1);
    subject->outputMapping()->setTopRight({0.5, 0});
    subject->outputMapping()->setBottomRight({0.5, 1});
    subject->outputMapping()->setEnabled(true);
    subject->completeSetup();
    testing::settle();
    Frame frame;
    frame.base = solid(kRed);
    Image result =
        inFrame([&] { return TrackRenderer::render(*subject, *project, solid(kGreen), nullptr, size, frame); });
    ASSERT_NE(result, nullptr);
    // The new track's blend is max: the pinned image over the base, the base alone outside it.
    EXPECT_COLOUR_NEAR(at(result, 1, kSide / 2), (Colour{1, 1, 0, 1}), "left half");
    EXPECT_COLOUR_NEAR(at(result, kSide - 2, kSide / 2), kRed, "right half");
}

TEST_F(TrackRendererTest, OverrideSizeFollowsTheProjectRatioUnlessItKeepsItsOwn) {
    auto subject = track();
    subject->setOverrideRenderSize(RenderSize(RenderSize::Size::size320, RenderSize::AspectRatio::square));
    subject->setOverrideRendering(true);
    testing::settle();
    RenderSize given(RenderSize::Size::size1280, RenderSize::AspectRatio::landscape);
    RenderSize followed = TrackRenderer::resolveRenderSize(*subject, given);
    EXPECT_EQ(followed.aspectRatio(), RenderSize::AspectRatio::landscape);
    EXPECT_EQ(followed.renderSize(), RenderSize::Size::size320);
    EXPECT_EQ(followed.size(), RenderSize::dimensions(RenderSize::AspectRatio::landscape, RenderSize::Size::size320));

    subject->setOverrideAspectRatio(true);
    testing::settle();
    RenderSize kept = TrackRenderer::resolveRenderSize(*subject, given);
    EXPECT_EQ(kept.aspectRatio(), RenderSize::AspectRatio::square);

    subject->setOverrideRendering(false);
    testing::settle();
    EXPECT_EQ(TrackRenderer::resolveRenderSize(*subject, given), given);
}

// A crossfade is set up as the switch from the first chain to the second starts it.
class ChainCrossfadeTest : public TrackRendererTest {
protected:
    void SetUp() override {
        TrackRendererTest::SetUp();
        subject = track(2);
        subject->crossfadeEnabled()->setIsOn(true);
        setLevel(*subject, 1);
        renderOver(*subject, solid(kRed));
        first = subject->modules()[0];
        second = subject->modules()[1];
        subject->setActiveChainIndex(1);
        testing::settle();
        ASSERT_EQ(subject->transitionState, Track::TransitionState::crossfading);
    }
    Image step(double seconds, const Image& previous, const Image& active) {
        subject->chainCrossfadeClock.lastTime = RenderClock::now() - seconds;
        return inFrame([&] { return TrackRenderer::crossfadeChains(*subject, *project, previous, active, size); });
    }

    std::shared_ptr<Track> subject;
    std::shared_ptr<Chain> first;
    std::shared_ptr<Chain> second;
};

TEST_F(ChainCrossfadeTest, TheChainLeftIsRenderedWithTheNewOne) {
    EXPECT_EQ(subject->previousModule.lock(), first);
    EXPECT_EQ(subject->activeChainCache().lock(), second);
    EXPECT_TRUE(TrackRenderer::hasPreviousChainToRender(*subject, Frame{}));
    Frame off;
    off.enableChainCrossfade = false;
    EXPECT_FALSE(TrackRenderer::hasPreviousChainToRender(*subject, off));
    EXPECT_TRUE(first->isRunning());
    EXPECT_TRUE(second->isRunning());

    subject->crossfadeDuration = 1;
    testing::waitForRenderWrites();
    subject->chainCrossfadeClock.lastTime = RenderClock::now() - 0.1;
    renderOver(*subject, solid(kRed));
    EXPECT_EQ(subject->transitionState, Track::TransitionState::crossfading);
    EXPECT_TRUE(first->isRunning());
    EXPECT_NEAR(subject->chainCrossfadeTransition.fraction, 0.1, 1e-9);

    // Turning crossfades off renders the live chain alone and leaves the crossfade where it was.
    Frame plain;
    plain.enableChainCrossfade = false;
    subject->chainCrossfadeClock.lastTime = RenderClock::now() - 0.1;
    renderOver(*subject, solid(kRed), plain);
    EXPECT_EQ(subject->transitionState, Track::TransitionState::crossfading);
    EXPECT_NEAR(subject->chainCrossfadeTransition.fraction, 0.1, 1e-9);

    subject->chainCrossfadeClock.lastTime = RenderClock::now() - 0.25;
    for (int frame = 0; frame < 4; ++frame) {
        subject->chainCrossfadeClock.lastTime = RenderClock::now() - 0.25;
        renderOver(*subject, solid(kRed));
    }
    EXPECT_EQ(subject->transitionState, Track::TransitionState::idle);
    EXPECT_EQ(subject->previousModule.lock(), nullptr);
    EXPECT_FALSE(first->isRunning());
    EXPECT_TRUE(second->isRunning());
}

TEST_F(ChainCrossfadeTest, BlendMovesFromThePreviousImageToTheLiveOne) {
    subject->crossfadeDuration = 1;
    testing::waitForRenderWrites();
    auto previous = solid(kRed);
    auto active = solid(kBlue);
    struct Case {
        double advance;
        Colour expected;
    };
    // Frames of a quarter second each over one second: the mix follows the progress.
    const std::vector<Case> frames{
        {0.0, kRed}, {0.25, Colour{0.75, 0, 0.25, 1}}, {0.25, Colour{0.5, 0, 0.5, 1}}, {0.25, Colour{0.25, 0, 0.75, 1}}};
    for (const Case& row : frames) {
        Image result = step(row.advance, previous, active);
        ASSERT_NE(result, nullptr) << subject->chainCrossfadeTransition.fraction;
        EXPECT_COLOUR_NEAR(centre(result), row.expected, subject->chainCrossfadeTransition.fraction);
        EXPECT_EQ(subject->transitionState, Track::TransitionState::crossfading);
        ASSERT_TRUE(subject->renderState->chainMixer);
        EXPECT_EQ(subject->renderState->chainMixer->blendMode.get(), ISFMixer::BlendMode::mixBO);
    }
    Image last = step(0.25, previous, active);
    EXPECT_EQ(last, active);
    EXPECT_EQ(subject->transitionState, Track::TransitionState::idle);
    EXPECT_EQ(subject->renderState->chainMixer, nullptr);
    EXPECT_FALSE(first->isRunning());
}

TEST_F(ChainCrossfadeTest, OneMissingImageLeavesTheOther) {
    subject->crossfadeDuration = 1;
    testing::waitForRenderWrites();
    auto previous = solid(kRed);
    auto active = solid(kBlue);
    EXPECT_EQ(step(0.1, previous, nullptr), previous);
    EXPECT_EQ(step(0.1, nullptr, active), active);
    EXPECT_EQ(subject->transitionState, Track::TransitionState::crossfading);
}

TEST_F(ChainCrossfadeTest, DurationIsNeverBelowAHundredthAndAFrameGapCountsAQuarterSecond) {
    subject->crossfadeDuration = 0;
    testing::waitForRenderWrites();
    step(0.005, solid(kRed), solid(kBlue));
    EXPECT_DOUBLE_EQ(subject->chainCrossfadeTransition.duration, 0.01);
    EXPECT_NEAR(subject->chainCrossfadeTransition.fraction, 0.5, 1e-9);

    subject->chainCrossfadeTransition.fraction = 0;
    subject->crossfadeDuration = 1;
    testing::waitForRenderWrites();
    step(1.0, solid(kRed), solid(kBlue));
    EXPECT_NEAR(subject->chainCrossfadeTransition.fraction, 0.25, 1e-9);
}

// The interface's blend select picks the crossfade's mode from the frame it changes on.
TEST_F(ChainCrossfadeTest, BlendSelectChoosesTheCrossfadeMode) {
    const auto& selectable = ISFMixer::selectableBlendModes();
    auto add = std::find(selectable.begin(), selectable.end(), ISFMixer::BlendMode::addBO);
    ASSERT_NE(add, selectable.end());
    subject->crossfadeBlendSelect.get()->setSelected(add - selectable.begin());
    testing::settle();
    setLevel(*subject, 1);
    subject->crossfadeDuration = 1;
    testing::waitForRenderWrites();
    step(0.25, solid(kRed), solid(kBlue));
    ASSERT_TRUE(subject->renderState->chainMixer);
    EXPECT_EQ(subject->renderState->chainMixer->blendMode.get(), ISFMixer::BlendMode::addBO);
}

TEST_F(TrackRendererTest, NextTriggerSwitchesToTheNextChainOnTheMainQueue) {
    auto subject = track(3);
    setLevel(*subject, 1);
    renderOver(*subject, solid(kRed));
    subject->nextTrigger()->setIsOn(true);
    testing::settle();
    renderOver(*subject, solid(kRed));
    EXPECT_EQ(subject->activeChainIndex(), 0) << "the switch waits for the main queue";
    testing::settle();
    EXPECT_EQ(subject->activeChainIndex(), 1);
    // Held on, the trigger has no new edge.
    renderOver(*subject, solid(kRed));
    testing::settle();
    EXPECT_EQ(subject->activeChainIndex(), 1);
}

// The switch set-up runs on the render side and reads the crossfade switch as the render side
// holds it, not as the main thread has just set it.
TEST_F(TrackRendererTest, ChainSwitchReadsTheCrossfadeSwitchOfTheRenderSide) {
    struct Case {
        bool renderSide;
        Track::TransitionState expected;
    };
    for (const Case& row : {Case{true, Track::TransitionState::crossfading}, Case{false, Track::TransitionState::idle}}) {
        auto subject = track(2);
        setLevel(*subject, 1);
        renderOver(*subject, solid(kRed));
        ASSERT_TRUE(subject->isRunning);
        subject->crossfadeEnabled()->setIsOn(row.renderSide);
        testing::settle();
        {
            // The main thread's new state is still waiting for the render side.
            testing::HeldFrame frame;
            subject->crossfadeEnabled()->setIsOn(!row.renderSide);
            subject->applyChainTransition(1, subject->modules()[0], false);
            EXPECT_EQ(subject->transitionState, row.expected) << row.renderSide;
        }
        testing::settle();
    }
}

TEST_F(TrackRendererTest, CompositionRendersTracksInOrderAndAdvancesTheFrame) {
    auto lower = track();
    auto upper = track();
    for (const auto& layer : {lower, upper}) {
        layer->mixer()->blendMode = ISFMixer::BlendMode::mix;
        layer->mixer()->refreshActiveBlendMode();
    }
    testing::settle();
    uint64_t before = project->renderFrame;
    Image result = inFrame([&] {
        return TrackRenderer::renderTracks(*project, {lower, upper}, solid(kRed), nullptr, size, RenderClock::now());
    });
    EXPECT_EQ(project->renderFrame, before + 1);
    ASSERT_NE(result, nullptr);
    // Empty chains pass the composition through, so a full mix leaves the background.
    EXPECT_COLOUR_NEAR(centre(result), kRed, "composition");
    EXPECT_NE(QuilloraTextureManager::shared().peekTexture(lower->id), nullptr);
    EXPECT_NE(QuilloraTextureManager::shared().peekTexture(upper->id), nullptr);
}

}  // namespace
}  // namespace quillora
