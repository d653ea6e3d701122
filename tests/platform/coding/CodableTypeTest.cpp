#include "platform/coding/CodableType.h"

#include <gtest/gtest.h>

#include <limits>

#include "platform/coding/JSONCoding.h"
#include "tests/platform/coding/CodingTestTypes.h"

namespace quillora {
namespace {

using testing::Effect;

// An envelope that knows its payload's type only from a stored name.
struct Envelope {
    std::string typeName;
    std::any payload;

    static const CodableType& typeNamed(const std::string& name) {
        return name == "effect" ? CodableType::of<Effect>() : CodableType::of<std::vector<int>>();
    }
    static Envelope decode(const Decoder& decoder) {
        auto container = decoder.container();
        Envelope envelope{container.decode<std::string>("type"), {}};
        envelope.payload = decodeAnyValue(container, "payload", typeNamed(envelope.typeName));
        return envelope;
    }
    void encode(Encoder& encoder) const {
        auto container = encoder.container();
        container.encode("type", typeName);
        encodeAnyValue(container, "payload", payload, typeNamed(typeName));
    }
};

TEST(CodableTypeTest, DecodesAndEncodesATypeChosenAtRunTime) {
    const char* stored = R"({"payload":{"amounts":[0.5],"name":"blur"},"type":"effect"})";
    Envelope envelope = decodeFromBytes<Envelope>(stored);
    ASSERT_TRUE(CodableType::of<Effect>().holds(envelope.payload));
    EXPECT_EQ(std::any_cast<Effect>(envelope.payload), (Effect{"blur", {0.5f}}));
    EXPECT_EQ(encodeToBytes(envelope), stored);

    Envelope list = decodeFromBytes<Envelope>(R"({"payload":[1,2],"type":"list"})");
    EXPECT_EQ(std::any_cast<std::vector<int>>(list.payload), (std::vector<int>{1, 2}));
    EXPECT_EQ(&CodableType::of<Effect>(), &CodableType::of<Effect>());
}

TEST(CodableTypeTest, ErrorsPassThroughUnchanged) {
    try {
        decodeFromBytes<Envelope>(R"({"type":"effect"})");
        FAIL();
    } catch (const DecodingError& error) {
        EXPECT_EQ(error.kind(), DecodingError::Kind::keyNotFound);
        EXPECT_EQ(error.key()->stringValue, "payload");
    }
    try {
        decodeFromBytes<Envelope>(R"({"type":"effect","payload":{"name":3,"amounts":[]}})");
        FAIL();
    } catch (const DecodingError& error) {
        EXPECT_EQ(error.kind(), DecodingError::Kind::typeMismatch);
        EXPECT_EQ(codingPathDescription(error.codingPath()), "payload.name");
    }
    Envelope mismatched{"effect", std::vector<int>{1}};
    try {
        encodeToJSON(mismatched);
        FAIL();
    } catch (const EncodingError& error) {
        EXPECT_EQ(codingPathDescription(error.codingPath()), "payload");
        EXPECT_NE(error.debugDescription().find("Expected a value of type"), std::string::npos);
    }
}

TEST(CodableTypeTest, AFailedEncodingKeepsWhatTheKeyHeld) {
    struct Case {
        const char* name;
        std::any value;
    };
    const Case cases[] = {
        {"a value of another type", std::vector<int>{1}},
        // Fails part way, after the name is written.
        {"a non-finite amount", Effect{"blur", {std::numeric_limits<float>::infinity()}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Encoder encoder;
        auto container = encoder.container();
        container.encode("payload", Effect{"kept", {1}});
        EXPECT_THROW(encodeAnyValue(container, "payload", c.value, CodableType::of<Effect>()), EncodingError);
        EXPECT_EQ(encoder.takeValue(), parseJSON(R"({"payload":{"amounts":[1],"name":"kept"}})"));
    }
}

}  // namespace
}  // namespace quillora
