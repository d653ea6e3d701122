#include "platform/coding/Decoder.h"

#include <gtest/gtest.h>

#include "platform/coding/JSONCoding.h"
#include "tests/platform/coding/CodingTestTypes.h"

namespace quillora {
namespace {

using testing::Project;

nlohmann::json projectJSON() { return encodeToJSON(testing::sampleProject()); }

// Runs the decode and returns the error it must throw.
template <class Body>
DecodingError decodingError(Body body) {
    try {
        body();
    } catch (const DecodingError& error) {
        return error;
    }
    ADD_FAILURE() << "expected a DecodingError";
    return DecodingError::dataCorrupted({{}, "none thrown", nullptr});
}

TEST(DecoderTest, KeyNotFoundNamesTheKeyAndTheContainersPath) {
    nlohmann::json json = projectJSON();
    json["tracks"][1].erase("name");
    DecodingError error = decodingError([&] { decodeFromJSON<Project>(json); });
    EXPECT_EQ(error.kind(), DecodingError::Kind::keyNotFound);
    ASSERT_TRUE(error.key().has_value());
    EXPECT_EQ(error.key()->stringValue, "name");
    EXPECT_EQ(codingPathDescription(error.codingPath()), "tracks[1]");
    EXPECT_EQ(error.codingPath()[1].intValue, 1);
    EXPECT_EQ(error.debugDescription(),
              "No value associated with key CodingKeys(stringValue: \"name\", intValue: nil) (\"name\").");
    EXPECT_STREQ(error.what(),
                 "keyNotFound(\"name\") at tracks[1]: No value associated with key CodingKeys(stringValue: "
                 "\"name\", intValue: nil) (\"name\").");
}

struct ErrorCase {
    const char* label;
    nlohmann::json::json_pointer pointer;
    nlohmann::json storedValue;
    DecodingError::Kind kind;
    const char* typeName;
    const char* path;
    const char* description;
};

TEST(DecoderTest, ErrorsCarryKindPathAndThePlatformsDescription) {
    using Kind = DecodingError::Kind;
    const ErrorCase cases[] = {
        {"string for a double", "/tracks/2/opacity"_json_pointer, "high", Kind::typeMismatch, "Double",
         "tracks[2].opacity", "Expected to decode Double but found a string instead."},
        {"null for an integer", "/tracks/0/layer"_json_pointer, nullptr, Kind::valueNotFound, "Int32",
         "tracks[0].layer", "Expected Int32 value but found null instead."},
        {"null element of a list", "/tracks/0/effects/1"_json_pointer, nullptr, Kind::valueNotFound,
         "KeyedDecodingContainer", "tracks[0].effects[1]",
         "Cannot get keyed decoding container -- found null value instead"},
        {"number in a float list", "/tracks/1/effects/0/amounts/1"_json_pointer, "x", Kind::typeMismatch, "Float",
         "tracks[1].effects[0].amounts[1]", "Expected to decode Float but found a string instead."},
        {"bad identifier", "/tracks/0/id"_json_pointer, "not-a-uuid", Kind::dataCorrupted, "", "tracks[0].id",
         "Attempted to decode UUID from invalid UUID string."},
        {"fraction for an integer", "/tracks/2/counters/plays"_json_pointer, 1.5, Kind::dataCorrupted, "",
         "tracks[2].counters.plays", "Parsed JSON number <1.5> does not fit in Int."},
        {"object for a list", "/tracks/2/effects"_json_pointer, nlohmann::json::object(), Kind::typeMismatch,
         "Array<Any>", "tracks[2].effects", "Expected to decode Array<Any> but found a dictionary instead."},
        {"list for a record", "/tracks/1"_json_pointer, nlohmann::json::array(), Kind::typeMismatch,
         "Dictionary<String, Any>", "tracks[1]", "Expected to decode Dictionary<String, Any> but found an array instead."},
        {"number for a bool", "/tracks/0/muted"_json_pointer, 1, Kind::typeMismatch, "Bool", "tracks[0].muted",
         "Expected to decode Bool but found a number instead."},
    };
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.label);
        nlohmann::json json = projectJSON();
        json[c.pointer] = c.storedValue;
        DecodingError error = decodingError([&] { decodeFromJSON<Project>(json); });
        EXPECT_EQ(error.kind(), c.kind);
        EXPECT_EQ(error.typeName(), c.typeName);
        EXPECT_EQ(codingPathDescription(error.codingPath()), c.path);
        EXPECT_EQ(error.debugDescription(), c.description);
        EXPECT_NE(std::string(error.what()).find(c.path), std::string::npos) << error.what();
    }
}

TEST(DecoderTest, TopLevelErrorsHaveAnEmptyPath) {
    DecodingError error = decodingError([] { decodeFromJSON<Project>(nlohmann::json(5)); });
    EXPECT_EQ(error.kind(), DecodingError::Kind::typeMismatch);
    EXPECT_TRUE(error.codingPath().empty());
    EXPECT_STREQ(error.what(),
                 "typeMismatch(Dictionary<String, Any>) at top level: Expected to decode Dictionary<String, Any> but "
                 "found a number instead.");
    DecodingError null = decodingError([] { decodeFromJSON<int64_t>(nlohmann::json()); });
    EXPECT_EQ(null.kind(), DecodingError::Kind::valueNotFound);
    EXPECT_EQ(null.debugDescription(), "Expected Int value but found null instead.");
}

TEST(DecoderTest, KeyedContainerPresenceAndOptionalReads) {
    nlohmann::json json = {{"b", 1}, {"a", nullptr}, {"c", "text"}};
    Decoder decoder(json);
    auto container = decoder.container();
    EXPECT_EQ(container.allKeys(), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_TRUE(container.contains("a"));
    EXPECT_FALSE(container.contains("d"));
    EXPECT_TRUE(container.decodeNil("a"));
    EXPECT_FALSE(container.decodeNil("b"));
    EXPECT_EQ(decodingError([&] { container.decodeNil("d"); }).kind(), DecodingError::Kind::keyNotFound);

    EXPECT_EQ(container.decodeIfPresent<int>("a"), std::nullopt);
    EXPECT_EQ(container.decodeIfPresent<int>("d"), std::nullopt);
    EXPECT_EQ(container.decodeIfPresent<int>("b"), 1);
    DecodingError wrongType = decodingError([&] { container.decodeIfPresent<int>("c"); });
    EXPECT_EQ(wrongType.kind(), DecodingError::Kind::typeMismatch);
    EXPECT_EQ(codingPathDescription(wrongType.codingPath()), "c");
}

TEST(DecoderTest, NestedContainersReportMissingAndNullKeys) {
    nlohmann::json json = {{"world", {{"slots", {1, 2}}}}, {"empty", nullptr}};
    auto container = Decoder(json).container();  // the container outlives its temporary decoder
    auto world = container.nestedContainer("world");
    auto slots = world.nestedUnkeyedContainer("slots");
    EXPECT_EQ(codingPathDescription(slots.codingPath()), "world.slots");
    EXPECT_EQ(slots.decode<int>(), 1);

    DecodingError missing = decodingError([&] { container.nestedContainer("scene"); });
    EXPECT_EQ(missing.kind(), DecodingError::Kind::keyNotFound);
    EXPECT_TRUE(missing.codingPath().empty());
    EXPECT_EQ(missing.debugDescription(),
              "Cannot get nested keyed container -- no value found for key CodingKeys(stringValue: \"scene\", "
              "intValue: nil) (\"scene\")");
    DecodingError null = decodingError([&] { container.nestedUnkeyedContainer("empty"); });
    EXPECT_EQ(null.kind(), DecodingError::Kind::typeMismatch);
    EXPECT_EQ(null.debugDescription(), "Expected to decode Array<Any> but found null instead.");
    EXPECT_EQ(codingPathDescription(null.codingPath()), "empty");
}

TEST(DecoderTest, SuperDecoderOfAMissingKeyReadsNullAtThatPath) {
    nlohmann::json json = {{"super", {{"x", 1}}}};
    auto container = Decoder(json).container();
    EXPECT_EQ(container.superDecoder().container().decode<int>("x"), 1);
    Decoder missing = container.superDecoder(std::string("legacy") + "_key");
    EXPECT_TRUE(missing.isNil());
    DecodingError error = decodingError([&] { missing.container(); });
    EXPECT_EQ(codingPathDescription(error.codingPath()), "legacy_key");
}

TEST(DecoderTest, UnkeyedIndexAdvancesOnlyOnSuccess) {
    nlohmann::json json = {1, "two", nullptr, 4};
    auto list = Decoder(json).unkeyedContainer();
    EXPECT_EQ(list.count(), 4u);
    EXPECT_EQ(list.decode<int>(), 1);
    DecodingError error = decodingError([&] { list.decode<int>(); });
    EXPECT_EQ(codingPathDescription(error.codingPath()), "[1]");
    EXPECT_EQ(list.currentIndex(), 1u);
    EXPECT_EQ(list.decode<std::string>(), "two");
    EXPECT_TRUE(list.decodeNil());
    EXPECT_EQ(list.currentIndex(), 3u);  // the null was consumed
    EXPECT_EQ(list.decodeIfPresent<int>(), 4);
    EXPECT_TRUE(list.isAtEnd());
    EXPECT_EQ(list.decodeIfPresent<int>(), std::nullopt);

    DecodingError atEnd = decodingError([&] { list.decode<int>(); });
    EXPECT_EQ(atEnd.kind(), DecodingError::Kind::valueNotFound);
    EXPECT_EQ(atEnd.debugDescription(), "Unkeyed container is at end.");
    EXPECT_EQ(codingPathDescription(atEnd.codingPath()), "[4]");
    EXPECT_EQ(decodingError([&] { list.decodeNil(); }).kind(), DecodingError::Kind::valueNotFound);
}

TEST(DecoderTest, UnkeyedNestedContainersAndSkip) {
    nlohmann::json json = {{{"a", 1}}, {5, 6}, "skip me", nullptr};
    auto list = Decoder(json).unkeyedContainer();
    EXPECT_EQ(list.nestedContainer().decode<int>("a"), 1);
    auto inner = list.nestedUnkeyedContainer();
    EXPECT_EQ(inner.decode<int>(), 5);
    EXPECT_EQ(codingPathDescription(inner.codingPath()), "[1]");
    list.skip();
    DecodingError null = decodingError([&] { list.nestedContainer(); });
    EXPECT_EQ(null.kind(), DecodingError::Kind::valueNotFound);
    EXPECT_EQ(codingPathDescription(null.codingPath()), "[3]");
    EXPECT_EQ(list.currentIndex(), 3u);
}

TEST(DecoderTest, UserInfoReachesNestedDecoders) {
    struct Probe {
        std::string seen;
        static Probe decode(const Decoder& decoder) {
            auto found = decoder.userInfo().find("quillora.registry");
            return {found == decoder.userInfo().end() ? "" : std::any_cast<std::string>(found->second)};
        }
    };
    nlohmann::json json = {{"items", {{{"x", 1}}}}};
    CodingUserInfo info{{"quillora.registry", std::string("shared")}};
    auto items = decodeFromJSON<std::map<std::string, std::vector<Probe>>>(json, info);
    ASSERT_EQ(items["items"].size(), 1u);
    EXPECT_EQ(items["items"][0].seen, "shared");
}

TEST(DecoderTest, TypesRaiseTheirOwnErrorsWithUnderlyingCause) {
    struct Strict {
        static Strict decode(const Decoder& decoder) {
            try {
                decoder.container().decode<double>("speed");
            } catch (const DecodingError&) {
                throw DecodingError::typeMismatch("GlobalTime", decoder, "Wrong type for GLOBALTIME",
                                                  std::current_exception());
            }
            return {};
        }
    };
    nlohmann::json json = {{"time", {{"speed", "fast"}}}};
    DecodingError error = decodingError([&] { decodeFromJSON<std::map<std::string, Strict>>(json); });
    EXPECT_EQ(error.kind(), DecodingError::Kind::typeMismatch);
    EXPECT_EQ(error.typeName(), "GlobalTime");
    EXPECT_EQ(codingPathDescription(error.codingPath()), "time");
    ASSERT_NE(error.underlyingDecodingError(), nullptr);
    EXPECT_EQ(codingPathDescription(error.underlyingDecodingError()->codingPath()), "time.speed");
    EXPECT_NE(std::string(error.what()).find("underlying error: typeMismatch(Double) at time.speed"),
              std::string::npos);

    auto container = Decoder(json).container();
    DecodingError forKey = DecodingError::dataCorruptedForKey("time", container, "Unknown GPU effect type: X");
    EXPECT_EQ(codingPathDescription(forKey.codingPath()), "time");
    EXPECT_EQ(forKey.kind(), DecodingError::Kind::dataCorrupted);
}

}  // namespace
}  // namespace quillora
