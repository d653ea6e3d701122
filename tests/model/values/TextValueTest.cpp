#include "model/values/TextValue.h"

#include <gtest/gtest.h>

#include <thread>

#include <nlohmann/json.hpp>

#include "model/sources/OSCTextMessages.h"
#include "platform/coding/JSONCoding.h"
#include "platform/dispatch/MainQueue.h"
#include "tests/support/LogCapture.h"

namespace quillora {
namespace {

class TextValueTest : public ::testing::Test {
protected:
    void SetUp() override { OSCTextMessages::shared().removeAllForTesting(); }
    void TearDown() override { OSCTextMessages::shared().removeAllForTesting(); }
    // One interface flush of the OSC input with these texts.
    void receive(const OSCTextMessages::Texts& texts) {
        for (const auto& [address, text] : texts) OSCTextMessages::shared().noteText(address, text);
        OSCTextMessages::shared().flushPendingUI();
    }
};

TEST_F(TextValueTest, ABoundValueTakesNewTextsForItsAddressOnly) {
    auto value = TextValue::create("hello");
    value->setOscAddress("/words");
    int announcements = 0;
    auto connection = value->objectWillChange.connect([&] { ++announcements; });
    testing::LogCapture log;

    receive({{"/other", "ignored"}});
    EXPECT_EQ(value->value.get(), "hello");
    receive({{"/words", "world"}, {"/other", "x"}});
    EXPECT_EQ(value->value.get(), "world");
    receive({{"/words", "world"}});  // the same text again
    EXPECT_EQ(announcements, 1);
    EXPECT_EQ(log.linesStartingWith("[OSCTEXT-DEBUG-APPLY]"),
              (std::vector<std::string>{"[OSCTEXT-DEBUG-APPLY] /words -> world"}));
    connection.disconnect();
}

TEST_F(TextValueTest, LongTextsAreLoggedCutAndStoredWhole) {
    auto value = TextValue::create("");
    value->setOscAddress("/lyrics");
    std::string text = "Ünïcödé lines are counted in characters, not in bytes at all";
    testing::LogCapture log;
    receive({{"/lyrics", text}});
    EXPECT_EQ(value->value.get(), text);
    auto lines = log.linesStartingWith("[OSCTEXT-DEBUG-APPLY]");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "[OSCTEXT-DEBUG-APPLY] /lyrics -> Ünïcödé lines are counted in characters,");
}

TEST_F(TextValueTest, RebindingKeepsOneSubscriptionAndEmptyUnbinds) {
    auto value = TextValue::create("start");
    value->setOscAddress("/a");
    value->setOscAddress("/b");
    receive({{"/a", "from a"}});
    EXPECT_EQ(value->value.get(), "start");
    receive({{"/b", "from b"}});
    EXPECT_EQ(value->value.get(), "from b");
    EXPECT_EQ(OSCTextMessages::shared().textMessages.size(), 1u);

    value->setOscAddress("");
    EXPECT_FALSE(value->isBoundToOSC());
    receive({{"/b", "later"}});
    EXPECT_EQ(value->value.get(), "from b");
    value->setOscAddress(std::nullopt);
    EXPECT_TRUE(OSCTextMessages::shared().textMessages.empty());
}

TEST_F(TextValueTest, AValueThatIsGoneTakesNothing) {
    auto value = TextValue::create("x");
    value->setOscAddress("/gone");
    value.reset();
    receive({{"/gone", "late"}});  // must not crash
    SUCCEED();
}

TEST_F(TextValueTest, StoredFormRoundTripsAndRebinds) {
    auto value = TextValue::create("Title");
    value->setOscAddress("/title");
    nlohmann::json stored = encodeToJSON(*value);
    EXPECT_EQ(stored, nlohmann::json::parse(R"({"value":"Title","id":")" + value->id().uuidString() +
                                            R"(","osc_address":"/title"})"));
    auto read = decodeFromJSON<std::shared_ptr<TextValue>>(stored);
    EXPECT_EQ(read->id(), value->id());
    EXPECT_TRUE(read->isBoundToOSC());

    auto withoutId = decodeFromBytes<std::shared_ptr<TextValue>>(R"({"value":"v","osc_address":"/live"})");
    EXPECT_FALSE(withoutId->id().isNil());
    receive({{"/live", "now"}});
    EXPECT_EQ(withoutId->value.get(), "now");
    EXPECT_FALSE(encodeToJSON(*TextValue::create("plain")).contains("osc_address"));
}

TEST_F(TextValueTest, AValueReadOffTheMainThreadBindsOnTheMainQueue) {
    std::shared_ptr<TextValue> read;
    std::thread loader([&] { read = decodeFromBytes<std::shared_ptr<TextValue>>(R"({"value":"v","osc_address":"/bg"})"); });
    loader.join();
    EXPECT_FALSE(read->isBoundToOSC());
    MainQueue::drain();
    EXPECT_TRUE(read->isBoundToOSC());
}

TEST_F(TextValueTest, UnreadableEntriesAreWrongTypeForText) {
    for (const char* stored : {R"({"osc_address":"/a"})", R"({"value":3})", R"({"value":"v","id":"nope"})",
                               R"({"value":"v","osc_address":false})"}) {
        try {
            decodeFromBytes<std::shared_ptr<TextValue>>(stored);
            ADD_FAILURE() << stored;
        } catch (const DecodingError& error) {
            EXPECT_EQ(error.kind(), DecodingError::Kind::typeMismatch) << stored;
            EXPECT_EQ(error.typeName(), "TextValue");
            EXPECT_EQ(error.debugDescription(), "Wrong type for Text");
        }
    }
    try {
        decodeFromBytes<std::shared_ptr<TextValue>>(R"("just text")");
        ADD_FAILURE();
    } catch (const DecodingError& error) {
        EXPECT_NE(error.typeName(), "TextValue");  // the container's own error
    }
}

}  // namespace
}  // namespace quillora
