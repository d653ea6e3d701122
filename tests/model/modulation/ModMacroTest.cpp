#include "model/modulation/ModMacro.h"

#include <gtest/gtest.h>

#include "model/values/FloatValue.h"
#include "platform/coding/JSONCoding.h"
#include "platform/dispatch/MainQueue.h"
#include "tests/model/support/RenderFrameDriver.h"

namespace quillora {
namespace {

TEST(ModMacroTest, SettingTheValueFeedsTheRenderedAndOwnValues) {
    ModMacro macro("Global 1", 0);
    macro.setValue(0.7f);
    EXPECT_FLOAT_EQ(macro.renderedValue(), 0.7f);
    testing::waitForRenderWrites();
    EXPECT_FLOAT_EQ(macro.midiValue()->inputValue(), 0.7f);

    // A value driven by a MIDI controller keeps its input.
    macro.midiValue()->setMap(ParameterSourceData(ParameterSource::midi, 0));
    macro.setValue(0.2f);
    testing::waitForRenderWrites();
    EXPECT_FLOAT_EQ(macro.renderedValue(), 0.2f);
    EXPECT_FLOAT_EQ(macro.midiValue()->inputValue(), 0.7f);
    MainQueue::drain();
}

TEST(ModMacroTest, StoredValueOfAnUnmappedMacroIsItsOwnInput) {
    ModMacro macro("Global 2", 0.4f);
    macro.midiValue()->setValue(0.9f);
    testing::waitForRenderWrites();
    nlohmann::json stored = encodeToJSON(macro);
    EXPECT_FLOAT_EQ(stored["value"].get<float>(), 0.9f);
    EXPECT_TRUE(stored.contains("midiValue"));
    EXPECT_FALSE(stored.contains("id"));

    // Read back, the value becomes the input of an unmapped midiValue.
    stored["value"] = 0.4f;
    auto decoded = decodeFromJSON<std::shared_ptr<ModMacro>>(stored);
    testing::waitForRenderWrites();
    EXPECT_FLOAT_EQ(decoded->value(), 0.4f);
    EXPECT_FLOAT_EQ(decoded->renderedValue(), 0.4f);
    EXPECT_FLOAT_EQ(decoded->midiValue()->inputValue(), 0.4f);
    EXPECT_NE(decoded->id, macro.id);

    auto bare = decodeFromBytes<std::shared_ptr<ModMacro>>(R"({"name":"Hue","value":0.25})");
    EXPECT_FLOAT_EQ(bare->midiValue()->inputValue(), 0.25f);
    EXPECT_THROW(decodeFromBytes<std::shared_ptr<ModMacro>>(R"({"name":"Hue"})"), DecodingError);
    EXPECT_THROW(decodeFromBytes<std::shared_ptr<ModMacro>>(R"({"name":"Hue","value":1,"midiValue":3})"), DecodingError);
    MainQueue::drain();
}

}  // namespace
}  // namespace quillora
