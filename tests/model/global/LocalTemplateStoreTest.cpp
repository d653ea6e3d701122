#include "model/global/LocalTemplateStore.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/files/TemporaryFolder.h"

namespace quillora {
namespace {

void makeBundle(const std::filesystem::path& folder, const std::string& name, const char* info = nullptr) {
    std::filesystem::create_directories(folder / name);
    if (info) std::ofstream(folder / name / "template-info.json") << info;
}

std::vector<std::string> names(const LocalTemplateStore& store) {
    std::vector<std::string> list;
    for (const auto& entry : store.templates.get()) list.push_back(entry.name);
    return list;
}

TEST(LocalTemplateStoreTest, ListsVisibleZorBundlesInFileBrowserOrder) {
    auto folder = TemporaryFolder::make("templates");
    ASSERT_TRUE(folder);
    const auto& root = folder.value().path();
    for (const char* name : {"Show 10.zor", "Show 9.zor", "Beta.zor", "alpha.zor", ".Hidden.zor", "Old.ZOR", "plain"})
        makeBundle(root, name);
    std::ofstream(root / "notes.txt") << "x";

    LocalTemplateStore store(root);
    EXPECT_EQ(names(store), (std::vector<std::string>{"alpha", "Beta", "Show 9", "Show 10"}));
    EXPECT_EQ(store.templates->front().url, root / "alpha.zor");

    makeBundle(root, "Added.zor");
    EXPECT_EQ(store.templates->size(), 4u);  // only a refresh reads the folder again
    store.refresh();
    EXPECT_EQ(store.templates->front().name, "Added");
}

TEST(LocalTemplateStoreTest, IconComesFromTheSideFileWhenItDecodes) {
    auto folder = TemporaryFolder::make("templates");
    ASSERT_TRUE(folder);
    const auto& root = folder.value().path();
    makeBundle(root, "a.zor", R"({"icon":"sparkles","other":1})");
    makeBundle(root, "b.zor", "{}");
    makeBundle(root, "c.zor", "{not json");
    makeBundle(root, "d.zor", R"({"icon":7})");
    makeBundle(root, "e.zor");
    // Beyond the reader's nesting limit the side file counts as unreadable, whatever it holds.
    std::string deep = R"({"icon":"sparkles","deep":)" + std::string(100000, '[') + std::string(100000, ']') + "}";
    makeBundle(root, "f.zor", deep.c_str());

    LocalTemplateStore store(root);
    ASSERT_EQ(store.templates->size(), 6u);
    EXPECT_EQ(store.templates->at(0).icon, "sparkles");
    for (size_t i = 1; i < 6; ++i) EXPECT_EQ(store.templates->at(i).icon, std::nullopt) << i;
}

TEST(LocalTemplateStoreTest, AFolderThatCannotBeListedGivesAnEmptyList) {
    LocalTemplateStore store("/nonexistent/quillora-templates");
    EXPECT_TRUE(store.templates->empty());
}

}  // namespace
}  // namespace quillora
