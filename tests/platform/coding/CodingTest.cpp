#include "platform/coding/Coding.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <functional>

#include "platform/coding/JSONCoding.h"
#include "platform/uuid/UUID.h"

namespace quillora {
namespace {

// Decodes the stored text as T; returns the value as text, or the error's description.
template <class T>
std::string readAs(const char* stored) {
    try {
        T value = decodeFromBytes<T>(stored);
        if constexpr (std::is_floating_point_v<T>)
            return dumpJSON(nlohmann::json(static_cast<double>(value)));
        else
            return std::to_string(value);
    } catch (const DecodingError& error) {
        return error.debugDescription();
    }
}

struct NumberCase {
    const char* stored;
    std::function<std::string(const char*)> read;
    const char* expected;
};

TEST(CodingTest, IntegersAreRangeCheckedAndAcceptWholeFloats) {
    const NumberCase cases[] = {
        {"127", readAs<int8_t>, "127"},
        {"-128", readAs<int8_t>, "-128"},
        {"300", readAs<int8_t>, "Parsed JSON number <300> does not fit in Int8."},
        {"-129", readAs<int8_t>, "Parsed JSON number <-129> does not fit in Int8."},
        {"65535", readAs<uint16_t>, "65535"},
        {"-1", readAs<uint32_t>, "Parsed JSON number <-1> does not fit in UInt32."},
        {"4294967296", readAs<int32_t>, "Parsed JSON number <4294967296> does not fit in Int32."},
        {"4294967296", readAs<uint32_t>, "Parsed JSON number <4294967296> does not fit in UInt32."},
        {"4294967296", readAs<int64_t>, "4294967296"},
        {"9223372036854775807", readAs<int64_t>, "9223372036854775807"},
        {"18446744073709551615", readAs<uint64_t>, "18446744073709551615"},
        {"18446744073709551615", readAs<int64_t>, "Parsed JSON number <18446744073709551615> does not fit in Int."},
        {"2.0", readAs<int32_t>, "2"},
        {"1e2", readAs<uint8_t>, "100"},
        {"-0.0", readAs<int64_t>, "0"},
        {"1.5", readAs<int64_t>, "Parsed JSON number <1.5> does not fit in Int."},
        {"-2.5", readAs<uint8_t>, "Parsed JSON number <-2.5> does not fit in UInt8."},
        {"9.3e18", readAs<int64_t>, "Parsed JSON number <9.3e+18> does not fit in Int."},
        {"9.3e18", readAs<uint64_t>, "9300000000000000000"},
        {"2147483648.0", readAs<int32_t>, "Parsed JSON number <2147483648> does not fit in Int32."},
        {"true", readAs<int32_t>, "Expected to decode Int32 but found bool instead."},
        {"\"1\"", readAs<int64_t>, "Expected to decode Int but found a string instead."},
        {"null", readAs<long long>, "Expected Int64 value but found null instead."},
    };
    for (const NumberCase& c : cases) EXPECT_EQ(c.read(c.stored), c.expected) << c.stored;
}

TEST(CodingTest, FloatingPointRanges) {
    const NumberCase cases[] = {
        {"1", readAs<float>, "1.0"},
        {"0.1", readAs<float>, "0.10000000149011612"},
        {"3.4028235e38", readAs<float>, "3.4028234663852886e+38"},
        {"-3.4028235e38", readAs<float>, "-3.4028234663852886e+38"},
        {"1e39", readAs<float>, "Parsed JSON number <1e+39> does not fit in Float."},
        {"1e300", readAs<double>, "1e+300"},
        {"12", readAs<double>, "12.0"},
        {"\"1.0\"", readAs<double>, "Expected to decode Double but found a string instead."},
        {"{}", readAs<float>, "Expected to decode Float but found a dictionary instead."},
    };
    for (const NumberCase& c : cases) EXPECT_EQ(c.read(c.stored), c.expected) << c.stored;
}

TEST(CodingTest, NumbersAreWrittenAsThePlatformWritesThem) {
    EXPECT_EQ(encodeToBytes(std::vector<float>{0.1f, 1280.0f, -0.0f, 1e-7f}), "[0.1,1280,-0.0,1e-07]");
    EXPECT_EQ(encodeToBytes(std::vector<double>{0.1, 1.0 / 3, 1e20, -4}), "[0.1,0.3333333333333333,1e+20,-4]");
    EXPECT_EQ(encodeToBytes(std::vector<uint64_t>{18446744073709551615ull}), "[18446744073709551615]");
    // Read back exactly.
    auto floats = decodeFromBytes<std::vector<float>>(encodeToBytes(std::vector<float>{0.1f, FLT_MAX, -FLT_MIN}));
    EXPECT_EQ(floats, (std::vector<float>{0.1f, FLT_MAX, -FLT_MIN}));
}

TEST(CodingTest, UUIDIsUpperCaseTextAndReadsEitherCase) {
    UUID id = *UUID::fromString("6BA7B810-9DAD-11D1-80B4-00C04FD430C8");
    EXPECT_EQ(encodeToBytes(id), "\"6BA7B810-9DAD-11D1-80B4-00C04FD430C8\"");
    EXPECT_EQ(decodeFromBytes<UUID>("\"6ba7b810-9dad-11d1-80b4-00c04fd430c8\""), id);
    try {
        decodeFromBytes<UUID>("\"6ba7b810\"");
        FAIL();
    } catch (const DecodingError& error) {
        EXPECT_EQ(error.kind(), DecodingError::Kind::dataCorrupted);
        EXPECT_EQ(error.debugDescription(), "Attempted to decode UUID from invalid UUID string.");
    }
}

TEST(CodingTest, CollectionsAndPassthrough) {
    std::map<std::string, std::optional<std::vector<bool>>> value{{"a", std::vector<bool>{true, false}},
                                                                   {"b", std::nullopt}};
    std::string bytes = encodeToBytes(value);
    EXPECT_EQ(bytes, R"({"a":[true,false],"b":null})");
    EXPECT_EQ((decodeFromBytes<std::map<std::string, std::optional<std::vector<bool>>>>(bytes)), value);

    nlohmann::json raw = {{"anything", {1, "two", nullptr, {{"deep", true}}}}};
    EXPECT_EQ(decodeFromJSON<nlohmann::json>(raw), raw);
    EXPECT_EQ(encodeToJSON(raw), raw);

    struct Shared {
        int value = 0;
        static Shared decode(const Decoder& decoder) { return {decoder.singleValueContainer().decode<int>()}; }
        void encode(Encoder& encoder) const { encoder.singleValueContainer().encode(value); }
    };
    auto shared = decodeFromBytes<std::vector<std::shared_ptr<Shared>>>("[4,5]");
    ASSERT_EQ(shared.size(), 2u);
    EXPECT_EQ(shared[1]->value, 5);
    shared.push_back(nullptr);
    EXPECT_EQ(encodeToBytes(shared), "[4,5,null]");
}

TEST(CodingTest, TypeNamesInErrorTexts) {
    EXPECT_EQ(detail::codingTypeName<std::vector<std::optional<int32_t>>>(), "Array<Optional<Int32>>");
    EXPECT_EQ((detail::codingTypeName<std::map<std::string, unsigned long>>()), "Dictionary<String, UInt>");
    EXPECT_NE(detail::codingTypeName<UUID>().find("UUID"), std::string::npos);
}

}  // namespace
}  // namespace quillora
