#include "platform/log/Log.h"

#include <gtest/gtest.h>

#include "tests/support/LogCapture.h"

namespace quillora {
namespace {

TEST(LogTest, FormatsLinesExactlyAsGivenIncludingLongOnes) {
    testing::LogCapture capture;
    logf("[FPS-DEBUG-APPLY] render loop -> %d fps (running: %s)", 60, "true");
    std::string longText(2000, 'x');
    logf("[LONG] %s", longText.c_str());
    auto lines = capture.lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "[FPS-DEBUG-APPLY] render loop -> 60 fps (running: true)");
    EXPECT_EQ(lines[1], "[LONG] " + longText);
}

}  // namespace
}  // namespace quillora
