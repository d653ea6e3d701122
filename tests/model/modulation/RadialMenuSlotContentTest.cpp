#include "model/modulation/RadialMenuSlotContent.h"

#include <gtest/gtest.h>

#include "platform/coding/JSONCoding.h"

namespace quillora {
namespace {

std::pair<ParameterSource, int64_t> legacy(const std::string& stored) {
    RadialMenuSlotContent slot = decodeFromBytes<RadialMenuSlotContent>(stored);
    const auto& mapping = std::get<RadialSlotMapping>(slot.value);
    return {mapping.sourceData.source, mapping.sourceData.channel};
}

TEST(RadialMenuSlotContentTest, EarlierSourceSlotsBecomeMappings) {
    struct Case {
        const char* stored;
        ParameterSource kind;
        int64_t channel;
    };
    const Case cases[] = {
        {R"({"type":"source","source":"mod2"})", ParameterSource::chainMacro, 1},
        {R"({"type":"source","source":"global3"})", ParameterSource::global, 2},
        {R"({"type":"source","source":"color"})", ParameterSource::global, 0},
        {R"({"type":"source","source":"globalLFO"})", ParameterSource::globalLFO, 0},
        {R"({"type":"source","source":"lfo"})", ParameterSource::lfo, 0},
        // "\"audio\"" as base64 in "preset".
        {R"({"type":"source","source":17,"preset":"ImF1ZGlvIg=="})", ParameterSource::audio, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(legacy(c.stored), std::pair(c.kind, c.channel)) << c.stored;

    RadialMenuSlotContent listener = decodeFromBytes<RadialMenuSlotContent>(R"({"type":"source","source":"quilloraListener"})");
    const auto& mapping = std::get<RadialSlotMapping>(listener.value);
    EXPECT_EQ(mapping.sourceData.source, ParameterSource::osc);
    EXPECT_EQ(mapping.sourceData.oscAddress, "/quillora/dovu/value/0");
    EXPECT_FLOAT_EQ(mapping.scaleSmoothRise, 0.08f);

    EXPECT_TRUE(decodeFromBytes<RadialMenuSlotContent>(R"({"type":"source"})").isEmpty());
    EXPECT_TRUE(decodeFromBytes<RadialMenuSlotContent>(R"({"type":"source","source":"nothing","preset":"!!"})").isEmpty());
}

TEST(RadialMenuSlotContentTest, TypesThatFailTheSlot) {
    for (const char* bad : {R"({})", R"({"type":"wheel"})", R"({"type":"action","action":"undo"})",
                            R"({"type":"mapping","mapping":{}})"})
        EXPECT_THROW(decodeFromBytes<RadialMenuSlotContent>(bad), DecodingError) << bad;
    RadialMenuSlotContent action = RadialMenuSlotContent::action(RadialMenuAction::pasteMapping);
    EXPECT_EQ(encodeToJSON(action), nlohmann::json::parse(R"({"type":"action","action":"pasteMapping"})"));
    EXPECT_EQ(decodeFromJSON<RadialMenuSlotContent>(encodeToJSON(action)), action);
    EXPECT_EQ(label(RadialMenuAction::previousMapping), "Prev");
}

}  // namespace
}  // namespace quillora
