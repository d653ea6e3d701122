#include "model/values/MappingSourceDecoding.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/coding/Codable.h"
#include "platform/coding/JSONCoding.h"

namespace quillora {
namespace {

std::optional<ParameterSourceData> readMap(const char* json) {
    nlohmann::json stored = parseJSON(json);
    Decoder decoder(stored);
    return decodeMappingSource(decoder.container(), "map");
}

TEST(MappingSourceDecodingTest, OlderBareKindsBecomeMappings) {
    struct Case {
        const char* json;
        ParameterSource kind;
        int64_t channel;
    };
    const Case cases[] = {
        {R"({"map":"global3"})", ParameterSource::global, 2}, {R"({"map":"mod2"})", ParameterSource::chainMacro, 1},
        {R"({"map":"color"})", ParameterSource::global, 0},   {R"({"map":"quilloraListener"})", ParameterSource::osc, 0},
        {R"({"map":"audio"})", ParameterSource::audio, 0},    {R"({"map":"midi"})", ParameterSource::midi, 0},
    };
    for (const Case& c : cases) {
        auto mapping = readMap(c.json);
        ASSERT_TRUE(mapping) << c.json;
        EXPECT_EQ(mapping->source, c.kind) << c.json;
        EXPECT_EQ(mapping->channel, c.channel) << c.json;
        EXPECT_TRUE(mapping->mappingEnabled);
        EXPECT_EQ(mapping->displayValue, c.kind == ParameterSource::midi) << c.json;
    }
    auto global = readMap(R"({"map":"global3"})");
    EXPECT_EQ(global->name, menuTitle(ParameterSource::global) + " 2");
    EXPECT_EQ(global->channelName, "Channel 2");
    EXPECT_EQ(readMap(R"({"map":"quilloraListener"})")->oscAddress, std::optional<std::string>("/quillora/dovu/value/0"));
    EXPECT_EQ(readMap(R"({"map":"lfo"})")->name, menuTitle(ParameterSource::lfo));
}

TEST(MappingSourceDecodingTest, AnythingElseIsNoMapping) {
    for (const char* json : {R"({})", R"({"map":null})", R"({"map":"nokind"})", R"({"map":42})", R"({"map":[1]})",
                             R"({"map":{"channel":1}})"})
        EXPECT_FALSE(readMap(json)) << json;
    auto current = readMap(R"({"map":{"source":"zid","channel":17}})");
    ASSERT_TRUE(current);
    EXPECT_EQ(current->source, ParameterSource::zid);
}

}  // namespace
}  // namespace quillora
