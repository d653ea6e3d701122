#include "platform/isf/ISFExpression.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>

namespace quillora::isf {
namespace {

ISFExpression::Lookup variables(std::map<std::string, double> values) {
    return [values = std::move(values)](std::string_view name) -> std::optional<double> {
        auto found = values.find(std::string(name));
        if (found == values.end()) return std::nullopt;
        return found->second;
    };
}

TEST(ISFExpressionTest, EvaluatesSizeExpressionsOfRealShaders) {
    struct Case {
        const char* text;
        double expected;
    };
    const Case cases[] = {
        {"$WIDTH/16.0", 120.0},
        {"$HEIGHT/16.0", 67.5},
        {"floor($WIDTH/3.0)", 640.0},
        {"max(floor($WIDTH*$scale), 1.0)", 480.0},
        {"$WIDTH * 0.5 + $HEIGHT", 2040.0},
        {"2 ** 3 ** 2", 512.0},  // right-associative power
        {"2 ^ 10", 1024.0},
        {"-$WIDTH + 2000", 80.0},
        {"($scale > 0.2) ? $WIDTH : $HEIGHT", 1920.0},
        {"$scale < 0.2 || 0", 0.0},
        {"min(3, 1, 2) + clamp(5, 0, 4)", 5.0},
        {"pow(2, 8) % 100", 56.0},
        {"1e3 + .5", 1000.5},
        {"3!", 6.0},
        {"WIDTH / 2", 960.0},  // bare names of known variables
        {"round(pi * 100)", 314.0},
    };
    auto lookup = variables({{"WIDTH", 1920}, {"HEIGHT", 1080}, {"scale", 0.25}});
    for (const Case& c : cases) {
        ISFExpression e = ISFExpression::parse(c.text);
        ASSERT_TRUE(e.valid()) << c.text << ": " << e.error();
        ISFExpression::Evaluation result = e.evaluate(lookup);
        ASSERT_TRUE(result.ok()) << c.text << ": " << result.error;
        EXPECT_DOUBLE_EQ(result.value, c.expected) << c.text;
    }
}

TEST(ISFExpressionTest, ListsTheVariablesItReads) {
    ISFExpression e = ISFExpression::parse("$WIDTH / max($blur, 1) + $WIDTH");
    ASSERT_TRUE(e.valid());
    EXPECT_EQ(e.variables(), (std::vector<std::string>{"WIDTH", "blur"}));
}

TEST(ISFExpressionTest, GarbageGivesReadableParseErrors) {
    const char* cases[] = {"",       "   ",   "$WIDTH/",     "$WIDTH #2", "(($WIDTH)",      "$", "$1abc",
                           "foo(1)", "max()", "floor(1, 2)", "1 ? 2",     "$WIDTH $HEIGHT", ")", "\x01\xff"};
    for (const char* text : cases) {
        ISFExpression e = ISFExpression::parse(text);
        EXPECT_FALSE(e.valid()) << text;
        EXPECT_NE(e.error().find("bad expression"), std::string::npos) << e.error();
        EXPECT_FALSE(e.evaluate(variables({})).ok());
    }
}

TEST(ISFExpressionTest, EvaluationErrorsAreValuesNotInfinities) {
    auto lookup = variables({{"WIDTH", 100}, {"zero", 0}});
    struct Case {
        const char* text;
        const char* why;
    };
    const Case cases[] = {
        {"$WIDTH / $zero", "division by zero"},
        {"$WIDTH % 0", "modulo by zero"},
        {"$missing * 2", "unknown name 'missing'"},
        {"sqrt(-1)", "square root"},
        {"log(0)", "logarithm"},
        {"10 ** 400", "finite"},
    };
    for (const Case& c : cases) {
        ISFExpression e = ISFExpression::parse(c.text);
        ASSERT_TRUE(e.valid()) << c.text;
        ISFExpression::Evaluation result = e.evaluate(lookup);
        EXPECT_FALSE(result.ok()) << c.text;
        EXPECT_NE(result.error.find(c.why), std::string::npos) << result.error;
    }
}

TEST(ISFExpressionTest, HostileTextIsRefusedWithoutExhaustingTheStack) {
    std::string nested(100000, '(');
    EXPECT_FALSE(ISFExpression::parse(nested).valid());

    std::string chain = "1";
    for (int i = 0; i < 1500; ++i) chain += "+1";
    ISFExpression longChain = ISFExpression::parse(chain);
    EXPECT_FALSE(longChain.valid());
    EXPECT_NE(longChain.error().find("deeply"), std::string::npos) << longChain.error();

    std::string unary(3000, '-');
    EXPECT_FALSE(ISFExpression::parse(unary + "1").valid());
}

}  // namespace
}  // namespace quillora::isf
