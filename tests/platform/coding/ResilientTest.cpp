#include "platform/coding/Resilient.h"

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>

#include "platform/coding/JSONCoding.h"
#include "tests/platform/coding/CodingTestTypes.h"

namespace quillora {
namespace {

using testing::Effect;

std::vector<Effect> decodeCompacted(const char* bytes, size_t* dropped = nullptr) {
    auto compacted = compactResilient(decodeFromBytes<std::vector<Resilient<Effect>>>(bytes));
    if (dropped) *dropped = compacted.droppedCount;
    return compacted.values;
}

TEST(ResilientTest, AMalformedMiddleElementIsDroppedAndOrderKept) {
    size_t dropped = 0;
    auto effects = decodeCompacted(
        R"([{"name":"a","amounts":[1]},{"name":"b","amounts":"oops"},{"name":"c","amounts":[]}])", &dropped);
    ASSERT_EQ(effects.size(), 2u);
    EXPECT_EQ(effects[0].name, "a");
    EXPECT_EQ(effects[1].name, "c");
    EXPECT_EQ(dropped, 1u);
}

TEST(ResilientTest, EmptyAndAllMalformedListsDecodeToEmpty) {
    size_t dropped = 99;
    EXPECT_TRUE(decodeCompacted("[]", &dropped).empty());
    EXPECT_EQ(dropped, 0u);
    // Missing field, wrong type, null, a number where a record belongs.
    EXPECT_TRUE(decodeCompacted(R"([{"name":"a"},{"name":1,"amounts":[]},null,7])", &dropped).empty());
    EXPECT_EQ(dropped, 4u);
}

TEST(ResilientTest, ReadsExactlyTheStoredFormOfAPlainList) {
    std::vector<Effect> plain{{"blur", {0.5f}}, {"glow", {}}};
    std::string bytes = encodeToBytes(plain);
    EXPECT_EQ(decodeCompacted(bytes.c_str()), plain);
    // A failure inside an element is captured at the element itself, not at some wrapper level.
    EXPECT_EQ(decodeFromBytes<Resilient<Effect>>(R"({"name":"x","amounts":[2]})").value, (Effect{"x", {2}}));
    EXPECT_FALSE(decodeFromBytes<Resilient<Effect>>(R"({"value":{"name":"x","amounts":[2]}})").value);
}

TEST(ResilientTest, AListFieldThatIsNotAListStillFails) {
    struct Chain {
        std::vector<Effect> effects;
        static Chain decode(const Decoder& decoder) {
            auto container = decoder.container();
            return {compactResilient(container.decode<std::vector<Resilient<Effect>>>("effects")).values};
        }
    };
    EXPECT_EQ(decodeFromBytes<Chain>(R"({"effects":[{"name":"a","amounts":[]},5]})").effects.size(), 1u);
    try {
        decodeFromBytes<Chain>(R"({"effects":{"name":"a"}})");
        FAIL();
    } catch (const DecodingError& error) {
        EXPECT_EQ(error.kind(), DecodingError::Kind::typeMismatch);
        EXPECT_EQ(codingPathDescription(error.codingPath()), "effects");
    }
}

TEST(ResilientTest, OlderKeyFallbackThroughAnyKeyLookup) {
    // The chain pattern: the current key first, then the older "video_effects".
    auto readEffects = [](const char* bytes) {
        nlohmann::json json = parseJSON(bytes);
        auto container = Decoder(json).container();
        for (const char* key : {"effects", "video_effects"}) {
            try {
                return compactResilient(container.decode<std::vector<Resilient<Effect>>>(key)).values;
            } catch (const DecodingError&) {
            }
        }
        return std::vector<Effect>{};
    };
    EXPECT_EQ(readEffects(R"({"video_effects":[{"name":"old","amounts":[]}]})").at(0).name, "old");
    EXPECT_EQ(readEffects(R"({"effects":[{"name":"new","amounts":[]}],"video_effects":[]})").at(0).name, "new");
}

// Decodes to its number, or throws the error chosen by the number.
struct Thrower {
    int64_t number = 0;
    static Thrower decode(const Decoder& decoder) {
        auto number = Coding<int64_t>::decode(decoder);
        if (number == 1) throw DecodingError::dataCorrupted(decoder, "bad element");
        if (number == 2) throw std::bad_alloc();
        if (number == 3) throw std::logic_error("broken invariant");
        if (number == 4) throw std::out_of_range("map::at");
        return {number};
    }
};

TEST(ResilientTest, OnlyDecodingErrorsDropAnElement) {
    auto compacted = compactResilient(decodeFromBytes<std::vector<Resilient<Thrower>>>("[0,1,\"x\",5]"));
    ASSERT_EQ(compacted.values.size(), 2u);
    EXPECT_EQ(compacted.values[1].number, 5);
    EXPECT_EQ(compacted.droppedCount, 2u);

    EXPECT_THROW(decodeFromBytes<std::vector<Resilient<Thrower>>>("[0,2,5]"), std::bad_alloc);
    EXPECT_THROW(decodeFromBytes<std::vector<Resilient<Thrower>>>("[0,3,5]"), std::logic_error);
    EXPECT_THROW(decodeFromBytes<std::vector<Resilient<Thrower>>>("[0,4,5]"), std::out_of_range);
}

}  // namespace
}  // namespace quillora
