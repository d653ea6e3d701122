#include "render/chain/ChainRenderer.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "model/appstate/PreviewedEffect.h"
#include "model/chain/Chain.h"
#include "model/chain/VisitedChains.h"
#include "model/global/RenderMutex.h"
#include "model/project/Project.h"
#include "model/project/RenderSize.h"
#include "model/track/ISFFeedback.h"
#include "model/track/ISFMixer.h"
#include "model/track/ISFRenderWrapper.h"
#include "model/track/StoredRendererPayload.h"
#include "model/track/Track.h"
#include "model/track/VideoEffect.h"
#include "model/values/FloatValue.h"
#include "platform/files/TemporaryFolder.h"
#include "platform/gpu/Texture.h"
#include "render/chain/EffectSlotRenderer.h"
#include "render/chain/ISFFeedbackRenderer.h"
#include "render/isf/BundledShaders.h"
#include "render/isf/ISFSceneWrapper.h"
#include "render/isf/RenderPayloads.h"
#include "render/kit/ISFRenderKit.h"
#include "render/textures/QuilloraTextureManager.h"
#include "tests/model/support/RenderFrameDriver.h"
#include "tests/support/HeadlessGL.h"
#include "tests/support/LogCapture.h"

namespace quillora {
namespace {

namespace fs = std::filesystem;
using Image = ChainRenderer::Image;
using Pixel = std::array<int, 4>;
using Kind = ISFRenderWrapper::Kind;
using Position = PreviewedEffect::ChainPosition;

// Small filters whose results tell the order they ran in.
const char* kInvertShader = R"(/*{"ISFVSN": "2", "INPUTS": [{"NAME": "inputImage", "TYPE": "image"}]}*/
void main() { vec4 c = IMG_THIS_PIXEL(inputImage); gl_FragColor = vec4(1.0 - c.rgb, 1.0); }
)";
const char* kBrightenShader = R"(/*{"ISFVSN": "2", "INPUTS": [{"NAME": "inputImage", "TYPE": "image"}]}*/
void main() { vec4 c = IMG_THIS_PIXEL(inputImage); gl_FragColor = vec4(min(c.rgb + 0.25, 1.0), 1.0); }
)";
// A generator: no "inputImage".
const char* kGreenShader = R"(/*{"ISFVSN": "2", "INPUTS": []}*/
void main() { gl_FragColor = vec4(0.0, 1.0, 0.0, 1.0); }
)";

const Pixel kInput{200, 40, 10, 255};

Pixel invert(Pixel p) { return {255 - p[0], 255 - p[1], 255 - p[2], 255}; }
Pixel brighten(Pixel p) {
    for (size_t c = 0; c < 3; ++c) p[c] = std::min(p[c] + 64, 255);
    return p;
}

class ChainRendererTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (auto error = testing::makeHeadlessGLCurrent(); !error.empty()) GTEST_SKIP() << error;
        auto folder = TemporaryFolder::make("chainrender");
        ASSERT_TRUE(folder.ok());
        shaders_ = std::make_unique<TemporaryFolder>(folder.take());
        const fs::path source = fs::path(QUILLORA_SOURCE_DIR) / "shaders";
        fs::copy(source / "blend", shaders_->path() / "blend", fs::copy_options::recursive);
        fs::copy_file(source / "Feedback.fs", shaders_->path() / "Feedback.fs");
        write("Invert.fs", kInvertShader);
        write("Brighten.fs", kBrightenShader);
        write("Green.fs", kGreenShader);
        BundledShaders::setFolder(shaders_->path());
        registerRenderPayloads();
        ISFRenderKit::sharedBufferPool();
        project_ = Project::create();
        // Previews replace what they cover unless a test says otherwise.
        project_->previewMixer->blendMode = ISFMixer::BlendMode::mix;
        project_->previewMixer->refreshActiveBlendMode();
        size_.setCustomSize(8, 8);
    }
    void TearDown() override {
        testing::settle();
        BundledShaders::setFolder(std::nullopt);
    }

    void write(const char* name, const char* text) { std::ofstream(shaders_->path() / name) << text; }

    // A frame on this thread (it holds the GL context), as the render loop runs one.
    template <class Body>
    void frame(Body body) {
        std::lock_guard lock(renderMutex());
        beginRenderPass();
        body();
        endRenderPass();
    }

    static std::shared_ptr<VideoEffect> shaderSlot(const char* name) {
        auto slot = VideoEffect::createEffect(ISFRenderWrapper::payload(Kind::isf, ISFSceneWrapper::initBundled(name)));
        slot->mixer()->dryWet()->applyValue(1.0f);
        return slot;
    }
    static std::shared_ptr<VideoEffect> wrapping(ISFRenderWrapper renderer) {
        auto slot = VideoEffect::createEffect(std::move(renderer));
        slot->mixer()->dryWet()->applyValue(1.0f);
        return slot;
    }
    static ISFSceneWrapper& scene(const VideoEffect& slot) {
        return *std::dynamic_pointer_cast<ISFSceneWrapper>(slot.cachedRenderer().payloadObject());
    }
    static std::shared_ptr<Chain> chainOf(std::vector<std::shared_ptr<VideoEffect>> main,
                                          std::vector<std::shared_ptr<VideoEffect>> pre = {},
                                          std::vector<std::shared_ptr<VideoEffect>> post = {}, bool feedback = false) {
        auto chain = Chain::create();
        chain->videoEffects = std::move(main);
        chain->preFeedback = std::move(pre);
        chain->postFeedback = std::move(post);
        chain->isFeedback = feedback;
        testing::settle();
        return chain;
    }

    static Image solid(Pixel p) {
        auto texture = gpu::Texture::create(8, 8, gpu::PixelFormat::RGBA8);
        std::vector<std::uint8_t> pixels(8 * 8 * 4);
        for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<std::uint8_t>(p[i % 4]);
        texture->upload(std::span<const std::uint8_t>(pixels));
        return gpu::ImageBuffer::make(std::move(*texture));
    }
    // In RGBA order whatever the buffer's channel order (the pool's reused buffers read back BGRA).
    static Pixel pixel(const Image& image) {
        auto data = image->texture().readFloats();
        size_t i = static_cast<size_t>((3 * image->width() + 3) * 4);
        Pixel p{};
        for (size_t c = 0; c < 4; ++c) p[c] = static_cast<int>(std::lround(data[i + c] * 255.0f));
        if (image->texture().format() == gpu::PixelFormat::BGRA8) std::swap(p[0], p[2]);
        return p;
    }

    Image render(Chain& chain, const Image& input, const PreviewedEffect* previewed = nullptr, Track* track = nullptr) {
        Image out;
        frame([&] {
            chain.updateParameters(track, project_.get());
            out = ChainRenderer::render(chain, track, *project_, input, previewed, size_);
        });
        return out;
    }
    Image renderSlot(VideoEffect& slot, const Image& input) {
        Image out;
        frame([&] {
            VisitedChains none;
            EffectSlotRenderer::updateRenderValues(slot, nullptr, *project_, nullptr, none);
            out = EffectSlotRenderer::render(slot, input, input, nullptr, *project_, size_, nullptr, false);
        });
        return out;
    }

#define EXPECT_PIXEL(image, expected)                                                     \
    do {                                                                                  \
        const Image shown = (image);                                                      \
        const Pixel wanted = (expected);                                                  \
        ASSERT_TRUE(shown);                                                               \
        const Pixel actual = pixel(shown);                                                \
        for (size_t channel = 0; channel < 4; ++channel)                                  \
            EXPECT_NEAR(actual[channel], wanted[channel], 2) << "channel " << channel;     \
    } while (false)

    std::unique_ptr<TemporaryFolder> shaders_;
    std::shared_ptr<Project> project_;
    RenderSize size_;
};

// --- The slot ---

TEST_F(ChainRendererTest, AShaderSlotRendersAndBlendsOverItsInput) {
    auto slot = shaderSlot("Invert");
    Image input = solid(kInput);
    Image out = renderSlot(*slot, input);
    EXPECT_PIXEL(out, invert(kInput));
    EXPECT_PIXEL(slot->isfBuffer, invert(kInput));

    // Half wet mixes halfway back to the input.
    slot->mixer()->dryWet()->applyValue(0.5f);
    testing::settle();
    Pixel half{};
    for (size_t c = 0; c < 4; ++c) half[c] = (kInput[c] + invert(kInput)[c]) / 2;
    EXPECT_PIXEL(renderSlot(*slot, input), half);
}

TEST_F(ChainRendererTest, AnOffOrDrySlotPassesItsInputThroughAndKeepsItsBuffer) {
    struct Case {
        const char* name;
        float dryWet;
        bool enabled;
    };
    for (const Case& c : {Case{"dry", 0.0f, true}, Case{"off", 1.0f, false}}) {
        auto slot = shaderSlot("Invert");
        slot->mixer()->dryWet()->applyValue(c.dryWet);
        slot->isEnabled = c.enabled;
        testing::settle();
        Image kept = solid({1, 2, 3, 255});
        slot->isfBuffer = kept;
        Image input = solid(kInput);
        EXPECT_EQ(renderSlot(*slot, input), input) << c.name;
        EXPECT_EQ(slot->isfBuffer, kept) << c.name;
    }
}

TEST_F(ChainRendererTest, AGeneratorWithoutInputReturnsNothingButKeepsItsOutput) {
    auto slot = shaderSlot("Green");
    EXPECT_EQ(renderSlot(*slot, nullptr), nullptr);
    EXPECT_PIXEL(slot->isfBuffer, (Pixel{0, 255, 0, 255}));
    EXPECT_TRUE(EffectSlotRenderer::isImageSource(slot->cachedRenderer()));
    auto filter = shaderSlot("Invert");
    renderSlot(*filter, solid(kInput));
    ASSERT_TRUE(scene(*filter).isf);
    EXPECT_FALSE(EffectSlotRenderer::isImageSource(filter->cachedRenderer()));
}

TEST_F(ChainRendererTest, KindsThatRenderNothingPassTheirInputThrough) {
    // Stages rendered elsewhere, renderers not built yet, and a texture sampler whose source
    // yields nothing (it shows the slot input).
    for (Kind kind : {Kind::feedback, Kind::mask, Kind::textureResizer, Kind::gif, Kind::externalVideo, Kind::camera,
                      Kind::gpuEffect, Kind::capturer, Kind::textureSampler}) {
        auto payload = std::make_shared<StoredRendererPayload>(kind, OpaqueStoredForm(nlohmann::json::object()));
        auto slot = wrapping(ISFRenderWrapper::payload(kind, payload));
        Image input = solid(kInput);
        EXPECT_EQ(renderSlot(*slot, input), input) << ISFRenderWrapper::kindName(kind);
    }
}

TEST_F(ChainRendererTest, NestedSlotsRenderInsideOutAndStopAtTheNestingLimit) {
    auto shallow = wrapping(ISFRenderWrapper::effect(wrapping(ISFRenderWrapper::effect(shaderSlot("Invert")))));
    EXPECT_PIXEL(renderSlot(*shallow, solid(kInput)), invert(kInput));

    // Far deeper than the limit: the levels past it pass their input through.
    std::shared_ptr<VideoEffect> deep = shaderSlot("Invert");
    for (int level = 0; level < 200; ++level) deep = wrapping(ISFRenderWrapper::effect(deep));
    testing::settle();
    EXPECT_PIXEL(renderSlot(*deep, solid(kInput)), kInput);
}

// --- The chain ---

TEST_F(ChainRendererTest, AChainWithEmptyListsReturnsItsInput) {
    for (bool feedback : {false, true}) {
        auto chain = chainOf({}, {}, {}, feedback);
        Image input = solid(kInput);
        EXPECT_EQ(render(*chain, input), input);
        EXPECT_EQ(render(*chain, nullptr), nullptr);
    }
}

TEST_F(ChainRendererTest, ListsRunInOrderAndPreFeedbackOnlyOnFeedbackChains) {
    struct Case {
        bool feedback;
        Pixel expected;
    };
    // pre: invert, main: brighten, post: invert.
    for (const Case& c : {Case{false, invert(brighten(kInput))}, Case{true, invert(brighten(invert(kInput)))}}) {
        auto chain = chainOf({shaderSlot("Brighten")}, {shaderSlot("Invert")}, {shaderSlot("Invert")}, c.feedback);
        EXPECT_PIXEL(render(*chain, solid(kInput)), c.expected);
    }
}

TEST_F(ChainRendererTest, OnlyTheLastAndTappedSlotsRenderIntoFreshBuffers) {
    auto first = shaderSlot("Invert");
    auto second = shaderSlot("Invert");
    auto third = shaderSlot("Invert");
    auto chain = chainOf({first, second, third});
    EXPECT_PIXEL(render(*chain, solid(kInput)), invert(kInput));
    EXPECT_TRUE(scene(*first).cachedIntermediateBuffer);
    EXPECT_TRUE(scene(*second).cachedIntermediateBuffer);
    EXPECT_FALSE(scene(*third).cachedIntermediateBuffer);

    // A tapped first slot renders fresh and publishes its output under its id; so does the chain.
    auto tapped = shaderSlot("Invert");
    auto tappedChain = chainOf({tapped, shaderSlot("Brighten"), shaderSlot("Invert")});
    auto& textures = QuilloraTextureManager::shared();
    textures.subscribeTap(tapped->id);
    textures.subscribeTap(tappedChain->id);
    Image out = render(*tappedChain, solid(kInput));
    EXPECT_FALSE(scene(*tapped).cachedIntermediateBuffer);
    EXPECT_PIXEL(textures.tapTexture(tapped->id), invert(kInput));
    EXPECT_EQ(textures.tapTexture(tappedChain->id), out);

    // A chain that returns nothing loses its stored buffer.
    EXPECT_EQ(render(*tappedChain, nullptr), nullptr);
    EXPECT_EQ(textures.tapTexture(tappedChain->id), nullptr);
    textures.unsubscribeTap(tapped->id);
    textures.unsubscribeTap(tappedChain->id);
}

TEST_F(ChainRendererTest, HotSwapPreviewsReplaceOrRemoveTheTargetedSlot) {
    auto brightenSlot = shaderSlot("Brighten");
    auto chain = chainOf({shaderSlot("Invert"), brightenSlot});

    PreviewedEffect swap(chain->id);
    swap.hotSwapEffectID = brightenSlot->id;
    swap.wrapper.kind = PreviewedEffect::Wrapper::Kind::effect;
    swap.wrapper.effect = shaderSlot("Invert");
    EXPECT_PIXEL(render(*chain, solid(kInput), &swap), kInput);

    // Any other kind of preview leaves a gap where the slot was.
    PreviewedEffect gap(chain->id);
    gap.hotSwapEffectID = brightenSlot->id;
    gap.wrapper.kind = PreviewedEffect::Wrapper::Kind::chain;
    gap.wrapper.chain = chainOf({shaderSlot("Brighten")});
    EXPECT_PIXEL(render(*chain, solid(kInput), &gap), invert(kInput));

    // A preview aimed at another chain, or at none, changes nothing.
    for (std::optional<UUID> target : {std::optional<UUID>(UUID::random()), std::optional<UUID>()}) {
        PreviewedEffect elsewhere(target);
        elsewhere.hotSwapEffectID = brightenSlot->id;
        elsewhere.wrapper = swap.wrapper;
        EXPECT_PIXEL(render(*chain, solid(kInput), &elsewhere), brighten(invert(kInput)));
    }
}

TEST_F(ChainRendererTest, InsertedPreviewsGoWhereTheyAsk) {
    // main: invert, post: brighten; the preview brightens.
    struct Case {
        Position position;
        bool feedback;
        Pixel expected;
    };
    const std::vector<Case> cases{
        {Position::inPreFeedback, false, brighten(invert(brighten(kInput)))},
        {Position::inMainChain, false, brighten(brighten(invert(kInput)))},
        {Position::inMainChain, true, brighten(brighten(invert(kInput)))},
        {Position::inPostFeedback, false, brighten(brighten(invert(kInput)))},
        {Position::afterChain, false, brighten(brighten(invert(kInput)))},
    };
    for (const Case& c : cases) {
        auto chain = chainOf({shaderSlot("Invert")}, {}, {shaderSlot("Brighten")}, c.feedback);
        PreviewedEffect preview(chain->id);
        preview.chainPosition = c.position;
        preview.wrapper.effect = shaderSlot("Brighten");
        EXPECT_PIXEL(render(*chain, solid(kInput), &preview), c.expected);
    }

    // An inMainChain preview on a feedback chain lands before the post list: invert it there.
    auto chain = chainOf({shaderSlot("Brighten")}, {}, {shaderSlot("Invert")}, true);
    PreviewedEffect preview(chain->id);
    preview.chainPosition = Position::inMainChain;
    preview.wrapper.effect = shaderSlot("Invert");
    EXPECT_PIXEL(render(*chain, solid(kInput), &preview), brighten(kInput));
    preview.chainPosition = Position::afterChain;
    EXPECT_PIXEL(render(*chain, solid(kInput), &preview), brighten(kInput));

    // The preview is laid over the chain by the project's preview mixer: fully dry, it hides.
    project_->previewMixer->dryWet()->setValue(0);
    testing::settle();
    EXPECT_PIXEL(render(*chain, solid(kInput), &preview), invert(brighten(kInput)));
    preview.chainPosition = Position::inMainChain;
    EXPECT_PIXEL(render(*chain, solid(kInput), &preview), invert(brighten(kInput)));
    project_->previewMixer->dryWet()->setValue(1);
    testing::settle();

    // A preview that yields nothing empties the output when there was a running buffer.
    PreviewedEffect video(chain->id);
    video.wrapper.kind = PreviewedEffect::Wrapper::Kind::video;
    EXPECT_EQ(render(*chain, solid(kInput), &video), nullptr);
}

TEST_F(ChainRendererTest, AnEmbeddedChainRendersThroughItsSlot) {
    auto inner = chainOf({shaderSlot("Invert"), shaderSlot("Brighten")});
    auto outer = chainOf({wrapping(ISFRenderWrapper::chain(inner)), shaderSlot("Invert")});
    EXPECT_PIXEL(render(*outer, solid(kInput)), invert(brighten(invert(kInput))));
}

TEST_F(ChainRendererTest, AChainThatContainsItselfStopsAtTheRepeatedLevel) {
    // Built on the render side directly: a stored form can bring a cycle the editing operations refuse.
    auto self = chainOf({});
    self->performRenderSafeMutation({shaderSlot("Invert"), wrapping(ISFRenderWrapper::chain(self))},
                                    Chain::RenderList::videoEffects);
    auto first = chainOf({});
    auto second = chainOf({shaderSlot("Brighten"), wrapping(ISFRenderWrapper::chain(first))});
    first->performRenderSafeMutation({shaderSlot("Invert"), wrapping(ISFRenderWrapper::chain(second))},
                                     Chain::RenderList::videoEffects);
    testing::settle();

    testing::LogCapture log;
    // The repeated level passes its input through, so each chain runs once on the path.
    EXPECT_PIXEL(render(*self, solid(kInput)), invert(kInput));
    EXPECT_PIXEL(render(*self, solid(kInput)), invert(kInput));
    EXPECT_PIXEL(render(*first, solid(kInput)), brighten(invert(kInput)));
    auto lines = log.linesStartingWith("[CHAIN-RENDER]");
    EXPECT_EQ(lines.size(), 2u);

    // Cut the cycles, or the chains keep each other alive.
    self->performRenderSafeMutation({}, Chain::RenderList::videoEffects);
    first->performRenderSafeMutation({}, Chain::RenderList::videoEffects);
    testing::settle();
}

TEST_F(ChainRendererTest, TheTracksFeedbackMixesThePreviousMainListOutput) {
    auto chain = chainOf({}, {}, {}, true);
    auto track = Track::create();
    testing::settle();
    const auto& feedback = track->cachedFeedback();
    ASSERT_TRUE(feedback);
    feedback->dryWet()->applyValue(0.5f);
    auto& feedbackRenderer = ISFFeedbackRenderer::shared();

    // The first frame has nothing to mix with; it becomes the previous frame.
    Image red = solid({200, 0, 0, 255});
    EXPECT_EQ(render(*chain, red, nullptr, track.get()), red);
    EXPECT_EQ(feedbackRenderer.previousFrame(feedback), red);
    Image mixed = render(*chain, solid({0, 0, 100, 255}), nullptr, track.get());
    EXPECT_PIXEL(mixed, (Pixel{100, 0, 50, 255}));
    EXPECT_EQ(feedbackRenderer.previousFrame(feedback), mixed);

    // Without a track, or at amount 0, no mix and no capture.
    Image blue = solid({0, 0, 100, 255});
    EXPECT_EQ(render(*chain, blue), blue);
    feedback->dryWet()->applyValue(0.0f);
    EXPECT_EQ(render(*chain, blue, nullptr, track.get()), blue);
    EXPECT_EQ(feedbackRenderer.previousFrame(feedback), mixed);

    // A plain chain runs no feedback stage on its track.
    feedback->dryWet()->applyValue(0.5f);
    auto plain = chainOf({});
    EXPECT_EQ(render(*plain, blue, nullptr, track.get()), blue);
    EXPECT_EQ(feedbackRenderer.previousFrame(feedback), mixed);
}

TEST(ISFFeedbackAmountTest, TheAmountFollowsTheShaderRangeAndStep) {
    struct Case {
        float step;
        float expected;
    };
    for (const Case& c : {Case{0.0f, 0.5f}, Case{0.25f, 0.5f}, Case{0.3f, 0.6f}}) {
        auto feedback = ISFFeedback::create();
        feedback->dryWet()->applyValue(0.5f);
        if (c.step > 0) feedback->dryWet()->step = c.step;
        EXPECT_NEAR(ISFFeedbackRenderer::amount(*feedback), c.expected, 1e-6) << c.step;
    }
}

}  // namespace
}  // namespace quillora
