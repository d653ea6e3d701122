#include "model/sources/OSCTextMessages.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "tests/support/LogCapture.h"

namespace quillora {
namespace {

class OSCTextMessagesTest : public ::testing::Test {
protected:
    void SetUp() override { OSCTextMessages::shared().removeAllForTesting(); }
    void TearDown() override { OSCTextMessages::shared().removeAllForTesting(); }
};

TEST_F(OSCTextMessagesTest, AFlushPublishesTheLatestTextPerAddressOnce) {
    OSCTextMessages& messages = OSCTextMessages::shared();
    std::vector<OSCTextMessages::Texts> published;
    auto connection = messages.textMessages.connect([&](const OSCTextMessages::Texts& texts) { published.push_back(texts); });
    std::thread receiver([&] {
        messages.noteText("/words", "first");
        messages.noteText("/b", "x");
        messages.noteText("/words", "second");
    });
    receiver.join();
    testing::LogCapture log;
    messages.flushPendingUI();
    messages.flushPendingUI();  // nothing new arrived
    ASSERT_EQ(published.size(), 1u);
    EXPECT_EQ(published[0], (OSCTextMessages::Texts{{"/b", "x"}, {"/words", "second"}}));
    EXPECT_EQ(log.linesStartingWith("[OSCTEXT-DEBUG-FLUSH]"),
              (std::vector<std::string>{"[OSCTEXT-DEBUG-FLUSH] 2 address(es): /b, /words"}));
    EXPECT_EQ(messages.latestText("/words"), std::optional<std::string>("second"));
    EXPECT_FALSE(messages.latestText("/none"));
    connection.disconnect();
}

}  // namespace
}  // namespace quillora
