#include "platform/isf/ISFLineMap.h"

#include <gtest/gtest.h>

namespace quillora::isf {
namespace {

TEST(ISFLineMapTest, RewritesDriverLocationsToTheAuthorsLines) {
    ISFLineMap map(40);
    struct Case {
        const char* driver;
        const char* author;
    };
    const Case cases[] = {
        {"0:52(13): error: `foo' undeclared", "line 12, column 13: error: `foo' undeclared"},
        {"0(45) : error C1008: undefined variable \"foo\"", "line 5: error C1008: undefined variable \"foo\""},
        {"ERROR: 0:41: 'x' : syntax error", "line 1: error: 'x' : syntax error"},
        {"WARNING: 0:43: unused", "line 3: warning: unused"},
        {"0:7(2): error: redeclaration of `TIME'", "generated line 7, column 2: error: redeclaration of `TIME'"},
        {"error: linking failed", "error: linking failed"},
    };
    for (const Case& c : cases) EXPECT_EQ(map.rewriteLog(c.driver), c.author) << c.driver;
}

TEST(ISFLineMapTest, RewritesEveryLineOfALog) {
    ISFLineMap map(10);
    EXPECT_EQ(map.rewriteLog("0:11(1): error: a\n0:12(5): error: b\n"),
              "line 1, column 1: error: a\nline 2, column 5: error: b");
    EXPECT_EQ(map.authorLine(10), 0);
    EXPECT_EQ(map.authorLine(11), 1);
}

}  // namespace
}  // namespace quillora::isf
