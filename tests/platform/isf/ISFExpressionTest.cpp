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

// term joined n times by op: "term op term op …".
std::string repeated(const std::string& term, const std::string& op, int n) {
    std::string text = term;
    for (int i = 1; i < n; ++i) text += op + term;
    return text;
}

// text n times over.
std::string times(const std::string& text, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += text;
    return out;
}

// text wrapped n times in open … close.
std::string wrapped(const std::string& open, const std::string& inner, const std::string& close, int n) {
    std::string text;
    for (int i = 0; i < n; ++i) text += open;
    text += inner;
    for (int i = 0; i < n; ++i) text += close;
    return text;
}

TEST(ISFExpressionTest, FlatChainsAreBoundedByLengthNotDepth) {
    struct Case {
        std::string text;
        double expected;
    };
    const Case cases[] = {
        {repeated("$WIDTH", "+", 570), 570.0 * 1920.0},
        {repeated("1", "+", 2048), 2048.0},
        {"1" + times("-1+1", 680), 1.0},
        {"3" + times("*1", 2000), 3.0},
        {"$WIDTH" + times("/2", 10) + times("*1", 1000), 1.875},
        {repeated("1*2", "+", 800), 1600.0},
        {"1" + times("<2", 1500), 1.0},  // (1<2)<2 … is 1
        {repeated("1", "&&", 1300), 1.0},
        {repeated("0", "||", 1300) + "||1", 1.0},
        {"1" + times("&&0&&$missing", 300), 0.0},  // short-circuits past unknown names
        {"max(" + repeated("1", "+", 1500) + ", 0)", 1500.0},
    };
    auto lookup = variables({{"WIDTH", 1920}});
    for (const Case& c : cases) {
        ASSERT_LE(c.text.size(), ISFExpression::maxLength);
        ISFExpression e = ISFExpression::parse(c.text);
        ASSERT_TRUE(e.valid()) << c.text.substr(0, 40) << "…: " << e.error();
        ISFExpression::Evaluation result = e.evaluate(lookup);
        ASSERT_TRUE(result.ok()) << c.text.substr(0, 40) << "…: " << result.error;
        EXPECT_DOUBLE_EQ(result.value, c.expected) << c.text.substr(0, 40) << "…";
    }
    // Errors inside a long chain still surface.
    ISFExpression divided = ISFExpression::parse(repeated("1", "+", 1000) + "/0");
    ASSERT_TRUE(divided.valid());
    EXPECT_NE(divided.evaluate(lookup).error.find("division by zero"), std::string::npos);

    ISFExpression tooLong = ISFExpression::parse(repeated("1", "+", 2049));
    EXPECT_FALSE(tooLong.valid());
    EXPECT_NE(tooLong.error().find("longer than"), std::string::npos) << tooLong.error();
}

TEST(ISFExpressionTest, HostileTextIsRefusedWithoutExhaustingTheStack) {
    EXPECT_FALSE(ISFExpression::parse(std::string(100000, '(')).valid());
    const std::string nestings[] = {
        std::string(4000, '('),
        std::string(3000, '-') + "1",
        std::string(3000, '!') + "1",
        wrapped("(", "1", ")", 300),
        wrapped("floor(", "1", ")", 300),
        wrapped("max(1,", "1", ")", 300),
        wrapped("1+(", "1", ")", 300),
        wrapped("-(", "1", ")", 300),
        repeated("2", "**", 300),
        repeated("1", "?1:", 300),
    };
    for (const std::string& text : nestings) {
        ISFExpression e = ISFExpression::parse(text);
        EXPECT_FALSE(e.valid()) << text.substr(0, 40);
        EXPECT_NE(e.error().find("deeply"), std::string::npos) << e.error();
    }
    // Nesting as real shaders write it still reads.
    for (const std::string& text : {wrapped("(", "$WIDTH", ")", 8), wrapped("floor(", "$WIDTH", ")", 8),
                                    wrapped("1+(", "$WIDTH", ")", 8), std::string(8, '-') + "$WIDTH"})
        EXPECT_TRUE(ISFExpression::parse(text).valid()) << text << ": " << ISFExpression::parse(text).error();
}

}  // namespace
}  // namespace quillora::isf
