#include "model/track/ISFFeedback.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "model/values/FloatValue.h"
#include "platform/coding/DecodingError.h"
#include "platform/coding/JSONCoding.h"
#include "platform/gpu/ImageBuffer.h"
#include "platform/gpu/Texture.h"
#include "tests/model/support/RenderFrameDriver.h"
#include "tests/support/HeadlessGL.h"

namespace quillora {
namespace {

TEST(ISFFeedbackTest, StoredFormKeepsTheSceneAndReadsAMissingAmountAsZero) {
    auto fresh = ISFFeedback::create();
    EXPECT_FLOAT_EQ(fresh->dryWet()->inputValue(), 0.0f);
    nlohmann::json stored = encodeToJSON(*fresh);
    EXPECT_EQ(stored.at("isf_wrapper").at("isf_source").at("bundled").at("_0"), "Feedback");
    ASSERT_TRUE(stored.contains("dry_wet"));

    stored.erase("dry_wet");
    auto read = decodeFromJSON<std::shared_ptr<ISFFeedback>>(stored);
    EXPECT_FLOAT_EQ(read->dryWet()->inputValue(), 0.0f);
    EXPECT_EQ(read->isfWrapper(), fresh->isfWrapper());

    try {
        decodeFromJSON<std::shared_ptr<ISFFeedback>>(nlohmann::json{{"dry_wet", encodeToJSON(*fresh->dryWet())}});
        ADD_FAILURE() << "a feedback without its scene must not read";
    } catch (const DecodingError& error) {
        EXPECT_EQ(error.typeName(), "ISFFeedback");
        EXPECT_EQ(error.debugDescription(), "transform");
    }
}

TEST(ISFFeedbackTest, CopyingStateTakesTheAmountAndSceneAndDropsTheFrameToFeedBack) {
    QUILLORA_REQUIRE_GL();
    auto source = std::make_shared<ISFFeedback>(ISFFeedback::bundledWrapper("Feedback Zoom"), FloatValue::create(0.0f));
    source->dryWet()->setInputValue(0.7f);
    source->cleared = true;

    auto stage = ISFFeedback::create();
    auto dryWet = stage->dryWet();
    stage->setPreviousFrame(gpu::ImageBuffer::make(*gpu::Texture::create(4, 4, gpu::PixelFormat::RGBA8)));
    ASSERT_TRUE(stage->previousFrame());

    stage->copyState(*source);
    EXPECT_EQ(stage->dryWet(), dryWet) << "the stage keeps its own amount value";
    EXPECT_TRUE(stage->cleared);
    EXPECT_EQ(stage->isfWrapper(), source->isfWrapper());
    EXPECT_EQ(encodeToJSON(*stage).at("isf_wrapper"), encodeToJSON(*source).at("isf_wrapper"));

    // The render side follows by the render-side write rule, not at once.
    testing::settle();
    EXPECT_FLOAT_EQ(stage->dryWet()->inputValue(), 0.7f);
    EXPECT_EQ(stage->cachedIsfWrapper(), source->cachedIsfWrapper()) << "the scene is shared";
    EXPECT_FALSE(stage->previousFrame()) << "the frame the stage kept came from what it showed before";
}

}  // namespace
}  // namespace quillora
