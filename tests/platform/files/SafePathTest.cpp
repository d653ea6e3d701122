#include "platform/files/SafePath.h"

#include <gtest/gtest.h>

#include "platform/files/TemporaryFolder.h"

namespace quillora {
namespace {

TEST(SafePathTest, OutsideNamesBecomeAtMostOneComponent) {
    struct Case {
        std::string name;
        std::optional<std::string> expected;
    };
    const Case cases[] = {
        {"../../etc/passwd", "_._.._etc_passwd"},
        {"a/b", "a_b"},
        {"", std::nullopt},
        {".", std::nullopt},
        {"..", std::nullopt},
        {"   ", std::nullopt},
        {"/", "_"},
        {"  My Show.zor  ", "My Show.zor"},
        {".hidden", "_hidden"},
        {"a\\b", "a_b"},
        {std::string("nul\0byte", 8), "nul_byte"},
        {"line\nbreak\x7F", "line_break_"},
        {"Plugins (Dev)", "Plugins (Dev)"},
        {"caf\xC3\xA9", "caf\xC3\xA9"},
    };
    for (const Case& c : cases) EXPECT_EQ(SafePath::sanitizedComponent(c.name), c.expected) << c.name;

    // Cut to the limit without splitting a two-byte character.
    std::string longName = "a";
    for (int i = 0; i < 200; ++i) longName += "\xC3\xA9";
    auto cut = SafePath::sanitizedComponent(longName);
    ASSERT_TRUE(cut);
    EXPECT_EQ(cut->size(), 255u);
    EXPECT_EQ(cut->back(), '\xA9');
}

TEST(SafePathTest, JoinsStayInsideTheFolder) {
    auto folder = TemporaryFolder::make("safe-path-test").take();
    const auto& base = folder.path();
    EXPECT_EQ(SafePath::join(base, "../../etc/passwd"), base / "_._.._etc_passwd");
    EXPECT_EQ(SafePath::join(base, "a/b"), base / "a_b");
    EXPECT_EQ(SafePath::join(base, ".."), std::nullopt);
    EXPECT_EQ(SafePath::join(base, ""), std::nullopt);

    // A link inside that points outside is refused, for both kinds of join.
    std::filesystem::create_directory_symlink("/etc", base / "escape");
    EXPECT_EQ(SafePath::join(base, "escape"), std::nullopt);
    EXPECT_EQ(SafePath::joinRelative(base, "escape/passwd"), std::nullopt);

    EXPECT_EQ(SafePath::joinRelative(base, "shaders/main.fs"), base / "shaders" / "main.fs");
    EXPECT_EQ(SafePath::joinRelative(base, "a//./b"), base / "a" / "b");
    for (const char* bad : {"../x", "a/../../b", "/etc/passwd", "", ".", "a/\n/b", ".git/config"})
        EXPECT_EQ(SafePath::joinRelative(base, bad), std::nullopt) << bad;
}

TEST(SafePathTest, InsideMeansStrictlyBelow) {
    EXPECT_TRUE(SafePath::isInside("/tmp/a", "/tmp/a/b"));
    EXPECT_TRUE(SafePath::isInside("/tmp/a/", "/tmp/a/b/c"));
    EXPECT_FALSE(SafePath::isInside("/tmp/a", "/tmp/a"));
    EXPECT_FALSE(SafePath::isInside("/tmp/a", "/tmp/ab"));
    EXPECT_FALSE(SafePath::isInside("/tmp/a", "/tmp/a/../b"));
}

}  // namespace
}  // namespace quillora
