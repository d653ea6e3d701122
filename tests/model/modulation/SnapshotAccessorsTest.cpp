#include "model/modulation/SnapshotAccessors.h"

#include <gtest/gtest.h>

#include "model/values/BoolValue.h"
#include "model/values/SelectValue.h"
#include "platform/uuid/UUID.h"
#include "tests/model/support/RenderFrameDriver.h"

namespace quillora {
namespace {

TEST(SnapshotAccessorsTest, IntegerTextIsStrict) {
    struct Case {
        const char* text;
        std::optional<int64_t> expected;
    };
    const Case cases[] = {{"+5", 5},          {"-0", 0},          {"42", 42},
                          {"-9223372036854775808", INT64_MIN},   {"9223372036854775807", INT64_MAX},
                          {"", std::nullopt}, {"+", std::nullopt}, {"5 ", std::nullopt},
                          {" 2", std::nullopt}, {"1.0", std::nullopt}, {"--1", std::nullopt},
                          {"9223372036854775808", std::nullopt}};
    for (const Case& c : cases) EXPECT_EQ(SnapshotAccessors::parseInteger(c.text), c.expected) << c.text;
    EXPECT_EQ(SnapshotAccessors::parseBoolean("true"), true);
    EXPECT_EQ(SnapshotAccessors::parseBoolean("True"), std::nullopt);
}

TEST(SnapshotAccessorsTest, SelectionChoicesWriteOnlyValidIndices) {
    auto select = SelectValue::create({"Low", "Mid", "High"}, 0);
    SnapshotChoice choice = SnapshotAccessors::selectionChoice("env.godRayQuality", select);
    EXPECT_EQ(choice.read(), "0");
    choice.write("3");
    choice.write("-1");
    choice.write(" 2");
    EXPECT_EQ(select->selected(), 0);
    choice.write("2");
    EXPECT_EQ(select->selected(), 2);
    EXPECT_EQ(choice.read(), "2");
    testing::settle();
}

TEST(SnapshotAccessorsTest, RecordsOutlivingTheirTargetDoNothing) {
    SnapshotToggle toggle = [] {
        auto value = BoolValue::create(true);
        SnapshotToggle made = SnapshotAccessors::boolValueToggle("x.enabled", value);
        EXPECT_TRUE(made.read());
        made.write(false);
        EXPECT_FALSE(value->isOn());
        return made;
    }();
    EXPECT_FALSE(toggle.read());
    toggle.write(true);
    SnapshotChoice choice = [] {
        auto select = SelectValue::create({"A", "B"}, 1);
        return SnapshotAccessors::selectionChoice("k", select);
    }();
    EXPECT_FALSE(choice.read());
    choice.write("0");
    testing::settle();
}

TEST(SnapshotAccessorsTest, GenericChoicesParseTheirForms) {
    struct Settings {
        int64_t shells = 3;
        int64_t renderShells = 3;
        bool multiline = false;
        std::string font = "Mono";
    };
    auto settings = std::make_shared<Settings>();
    SnapshotChoice shells = SnapshotAccessors::integerChoice<Settings>(
        "wrapShells", settings, [](Settings& s) { return s.shells; },
        [](Settings& s, int64_t n) {
            s.shells = n;
            s.renderShells = std::max<int64_t>(n, 1);
        });
    shells.write("0");
    EXPECT_EQ(settings->shells, 0);
    EXPECT_EQ(settings->renderShells, 1);
    SnapshotChoice plane = SnapshotAccessors::integerChoice<Settings>(
        "plane", settings, [](Settings& s) { return s.shells; }, [](Settings& s, int64_t n) { s.shells = n; },
        [](int64_t n) { return n >= 0 && n <= 2; });
    plane.write("7");
    EXPECT_EQ(settings->shells, 0);
    SnapshotChoice multiline = SnapshotAccessors::booleanChoice<Settings>(
        "multiline", settings, [](Settings& s) { return s.multiline; }, [](Settings& s, bool on) { s.multiline = on; });
    multiline.write("yes");
    EXPECT_FALSE(settings->multiline);
    multiline.write("true");
    EXPECT_EQ(multiline.read(), "true");
    SnapshotChoice font = SnapshotAccessors::namedChoice<Settings, std::string>(
        "fontName", settings, [](Settings& s) { return s.font; },
        [](std::string_view text) { return std::optional<std::string>(text); },
        [](Settings& s, std::string name) { s.font = std::move(name); });
    font.write("Serif Bold");
    EXPECT_EQ(font.read(), "Serif Bold");
}

TEST(SnapshotAccessorsTest, PrefixedKeysUseTheUpperCaseId) {
    auto id = UUID::fromString("6f9619ff-8b86-d011-b42d-00c04fc964ff");
    ASSERT_TRUE(id);
    EXPECT_EQ(SnapshotAccessors::prefixedKey(*id, "sound.enabled"), "6F9619FF-8B86-D011-B42D-00C04FC964FF.sound.enabled");
}

}  // namespace
}  // namespace quillora
