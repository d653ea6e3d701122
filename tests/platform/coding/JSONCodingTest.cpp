#include "platform/coding/JSONCoding.h"

#include <gtest/gtest.h>

#include <sys/mman.h>

#include <random>

#include "tests/platform/coding/CodingTestTypes.h"

namespace quillora {
namespace {

using testing::Project;

TEST(JSONCodingTest, NestedStructuresRoundTrip) {
    Project project = testing::sampleProject();
    std::string bytes = encodeToBytes(project);
    Project decoded = decodeFromBytes<Project>(bytes);
    EXPECT_EQ(decoded, project);
    EXPECT_EQ(encodeToBytes(decoded), bytes);
    EXPECT_EQ(decodeFromJSON<Project>(encodeToJSON(project)), project);
}

TEST(JSONCodingTest, BytesAreCompactWithSortedKeys) {
    testing::Effect effect{"blur", {0.25f, 2}};
    EXPECT_EQ(encodeToBytes(effect), R"({"amounts":[0.25,2],"name":"blur"})");
    EXPECT_EQ(dumpJSON(nlohmann::json{{"b", 1}, {"a", {{"d", 2}, {"c", 3}}}}), R"({"a":{"c":3,"d":2},"b":1})");
}

TEST(JSONCodingTest, UnparseableBytesAreDataCorruptedAtTheTop) {
    for (const char* bytes : {"", "{", "[1,]", "{\"a\" 1}", "nul", "\"\xC3\x28\"", "{\"a\":1}}"}) {
        try {
            decodeFromBytes<nlohmann::json>(bytes);
            ADD_FAILURE() << bytes;
        } catch (const DecodingError& error) {
            EXPECT_EQ(error.kind(), DecodingError::Kind::dataCorrupted);
            EXPECT_TRUE(error.codingPath().empty());
            EXPECT_EQ(error.debugDescription(), "The given data was not valid JSON.");
            EXPECT_TRUE(error.underlyingError());
        }
    }
}

TEST(JSONCodingTest, InvalidTextIsRepairedWhenWriting) {
    std::string broken = "name\xFF";
    EXPECT_EQ(encodeToBytes(broken), "\"name\xEF\xBF\xBD\"");
}

// Every outcome must be a value or a DecodingError; anything else fails the test.
template <class T>
void decodeGarbage(std::string_view bytes) {
    try {
        decodeFromBytes<T>(bytes);
    } catch (const DecodingError&) {
    }
}

TEST(JSONCodingTest, GarbageNeverCrashes) {
    std::mt19937 random(20240611);
    std::string valid = encodeToBytes(testing::sampleProject());
    for (int round = 0; round < 3000; ++round) {
        std::string bytes;
        if (round % 2 == 0) {
            std::uniform_int_distribution<int> length(0, 64), byte(0, 255);
            for (int i = length(random); i > 0; --i) bytes.push_back(static_cast<char>(byte(random)));
        } else {
            // A valid file with a few bytes changed, dropped or repeated.
            bytes = valid;
            std::uniform_int_distribution<size_t> at(0, bytes.size() - 1);
            std::uniform_int_distribution<int> edit(0, 2), byte(0, 255);
            for (int i = 0; i < 3; ++i) {
                size_t position = at(random) % bytes.size();
                switch (edit(random)) {
                    case 0: bytes[position] = static_cast<char>(byte(random)); break;
                    case 1: bytes.erase(position, 1); break;
                    default: bytes.insert(position, 1, bytes[position]); break;
                }
            }
        }
        decodeGarbage<Project>(bytes);
        decodeGarbage<std::vector<Resilient<testing::Track>>>(bytes);
        decodeGarbage<nlohmann::json>(bytes);
    }
}

TEST(JSONCodingTest, DeepNestingIsRefusedNotOverflowed) {
    std::string deep(200000, '[');
    try {
        decodeFromBytes<nlohmann::json>(deep + std::string(200000, ']'));
        FAIL();
    } catch (const DecodingError& error) {
        EXPECT_EQ(error.kind(), DecodingError::Kind::dataCorrupted);
        ASSERT_NE(error.underlyingDecodingError(), nullptr);
        EXPECT_NE(error.underlyingDecodingError()->debugDescription().find("Too many nested"), std::string::npos);
    }
    // Brackets inside strings do not count; nesting up to the limit reads.
    std::string inString = "\"" + std::string(5000, '[') + "\"";
    EXPECT_EQ(decodeFromBytes<std::string>(inString).size(), 5000u);
    std::string atLimit = std::string(maximumJSONNestingDepth, '[') + std::string(maximumJSONNestingDepth, ']');
    EXPECT_TRUE(decodeFromBytes<nlohmann::json>(atLimit).is_array());
    EXPECT_THROW(decodeFromBytes<Project>(atLimit), DecodingError);
}

// The description of the refusal inside a "not valid JSON" error, or the reason there is none.
std::string refusalOf(std::string_view bytes) {
    try {
        parseJSON(bytes);
        return "accepted";
    } catch (const DecodingError& error) {
        EXPECT_EQ(error.kind(), DecodingError::Kind::dataCorrupted);
        EXPECT_TRUE(error.codingPath().empty());
        const DecodingError* underlying = error.underlyingDecodingError();
        return underlying ? underlying->debugDescription() : "refused by the parser";
    }
}

TEST(JSONCodingTest, OversizedDocumentsAndStringsAreRefused) {
    // Never touched: the size alone refuses it, so the pages stay unmapped.
    size_t oversized = limits::maximumDocumentBytes + 1;
    void* pages = ::mmap(nullptr, oversized, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    ASSERT_NE(pages, MAP_FAILED);
    EXPECT_NE(refusalOf({static_cast<const char*>(pages), oversized}).find("too large"), std::string::npos);
    ::munmap(pages, oversized);

    std::string longText(limits::maximumStringBytes + 1, 'a');
    struct Case {
        std::string bytes;
        bool refused;
    };
    const Case cases[] = {
        {"\"" + longText + "\"", true},
        {"{\"" + longText + "\":1}", true},
        {"[1,\"" + longText + "\"]", true},
        // A string at the limit reads.
        {"\"" + longText.substr(1) + "\"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes.substr(0, 8));
        std::string refusal = refusalOf(c.bytes);
        if (c.refused)
            EXPECT_NE(refusal.find("too long"), std::string::npos) << refusal;
        else
            EXPECT_EQ(refusal, "accepted");
    }
}

}  // namespace
}  // namespace quillora
