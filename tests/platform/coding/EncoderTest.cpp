#include "platform/coding/Encoder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/coding/JSONCoding.h"

namespace quillora {
namespace {

template <class Body>
EncodingError encodingError(Body body) {
    try {
        body();
    } catch (const EncodingError& error) {
        return error;
    }
    ADD_FAILURE() << "expected an EncodingError";
    return EncodingError::invalidValue("", {{}, "none thrown"});
}

TEST(EncoderTest, KeyedContainerWritesSortedKeysAndOmitsAbsentOptionals) {
    Encoder encoder;
    auto container = encoder.container();
    container.encode("zeta", 1);
    container.encode("alpha", "text");
    container.encodeIfPresent("missing", std::optional<int>());
    container.encodeIfPresent("present", std::optional<int>(3));
    container.encode("explicitNull", std::optional<int>());
    container.encodeNil("nil");
    container.encode("zeta", 2);  // written again: replaced
    EXPECT_EQ(dumpJSON(encoder.takeValue()),
              R"({"alpha":"text","explicitNull":null,"nil":null,"present":3,"zeta":2})");
}

TEST(EncoderTest, ContainersOpenedInsideArraysStayValidWhileTheArrayGrows) {
    Encoder encoder;
    auto list = encoder.unkeyedContainer();
    auto first = list.nestedContainer();
    auto second = list.nestedUnkeyedContainer();
    Encoder third = list.superEncoder();
    for (int i = 0; i < 1000; ++i) list.encode(i);  // forces the array to reallocate many times
    first.encode("name", "first");
    auto deeper = second.nestedContainer();
    for (int i = 0; i < 100; ++i) second.encode(i);
    deeper.encode("depth", 2);
    third.singleValueContainer().encode(std::string("third"));
    first.encode("late", true);

    nlohmann::json value = encoder.takeValue();
    ASSERT_EQ(value.size(), 1003u);
    EXPECT_EQ(value[0], (nlohmann::json{{"name", "first"}, {"late", true}}));
    ASSERT_EQ(value[1].size(), 101u);
    EXPECT_EQ(value[1][0], (nlohmann::json{{"depth", 2}}));
    EXPECT_EQ(value[1][100], 99);
    EXPECT_EQ(value[2], "third");
    EXPECT_EQ(value[1002], 999);
}

TEST(EncoderTest, KeyedNestedContainersInterleave) {
    Encoder encoder;
    auto root = encoder.container();
    auto a = root.nestedContainer("a");
    auto b = root.nestedUnkeyedContainer("b");
    for (int i = 0; i < 50; ++i) root.encode("k" + std::to_string(i), i);
    a.encode("x", 1);
    b.encode(1.5);
    auto inner = a.nestedContainer("inner");
    a.encode("y", 2);
    inner.encode("z", 3);
    EXPECT_EQ(codingPathDescription(inner.codingPath()), "a.inner");
    nlohmann::json value = encoder.takeValue();
    EXPECT_EQ(value["a"], (nlohmann::json{{"x", 1}, {"y", 2}, {"inner", {{"z", 3}}}}));
    EXPECT_EQ(value["b"], nlohmann::json::array({1.5}));
    EXPECT_EQ(value["k49"], 49);
}

TEST(EncoderTest, NonFiniteNumbersAreRefusedAtTheirPath) {
    struct Holder {
        std::vector<double> values;
        float gain;
        void encode(Encoder& encoder) const {
            auto container = encoder.container();
            container.encode("values", values);
            container.encode("gain", gain);
        }
    };
    EncodingError nan = encodingError([] { encodeToJSON(Holder{{1, std::nan(""), 2}, 1}); });
    EXPECT_EQ(nan.kind(), EncodingError::Kind::invalidValue);
    EXPECT_EQ(codingPathDescription(nan.codingPath()), "values[1]");
    EXPECT_EQ(nan.debugDescription(), "Unable to encode Double.nan directly in JSON.");
    EncodingError infinity =
        encodingError([] { encodeToJSON(Holder{{}, -std::numeric_limits<float>::infinity()}); });
    EXPECT_EQ(infinity.typeName(), "Float");
    EXPECT_EQ(infinity.debugDescription(), "Unable to encode -Float.infinity directly in JSON.");
    EXPECT_STREQ(infinity.what(),
                 "invalidValue(Float) at gain: Unable to encode -Float.infinity directly in JSON.");
}

TEST(EncoderTest, CodingPathAndUserInfoReachNestedEncoders) {
    struct Probe {
        void encode(Encoder& encoder) const {
            auto container = encoder.container();
            container.encode("path", codingPathDescription(encoder.codingPath()));
            container.encode("flag", std::any_cast<bool>(encoder.userInfo().at("flag")));
        }
    };
    std::map<std::string, std::vector<Probe>> value{{"list", {Probe{}, Probe{}}}};
    nlohmann::json json = encodeToJSON(value, {{"flag", true}});
    EXPECT_EQ(json["list"][1]["path"], "list[1]");
    EXPECT_EQ(json["list"][0]["flag"], true);
}

}  // namespace
}  // namespace quillora
