#include "model/modulation/LocalTemplateOrder.h"

#include <gtest/gtest.h>

#include <string>

namespace quillora {
namespace {

struct Template {
    std::string name;
    int scanned;
};

std::vector<std::string> sortedNames(std::vector<Template> templates) {
    LocalTemplateOrder::sort(templates);
    std::vector<std::string> names;
    for (const Template& entry : templates) names.push_back(entry.name + "#" + std::to_string(entry.scanned));
    return names;
}

TEST(LocalTemplateOrderTest, NamesSortAsAFileBrowserDoes) {
    EXPECT_EQ(sortedNames({{"Show 10", 0}, {"Show 2", 1}}), (std::vector<std::string>{"Show 2#1", "Show 10#0"}));
    EXPECT_EQ(sortedNames({{"Beach", 0}, {"aurora", 1}}), (std::vector<std::string>{"aurora#1", "Beach#0"}));
    EXPECT_EQ(sortedNames({{"Set", 0}, {"set", 1}, {"SET", 2}}), (std::vector<std::string>{"Set#0", "set#1", "SET#2"}));
    EXPECT_EQ(sortedNames({{"a010", 0}, {"a9", 1}, {"a09", 2}}), (std::vector<std::string>{"a9#1", "a09#2", "a010#0"}));
    EXPECT_TRUE(sortedNames({}).empty());
    EXPECT_EQ(sortedNames({{"Only", 0}}), std::vector<std::string>{"Only#0"});
    EXPECT_LT(LocalTemplateOrder::compare("Live", "Live Set"), 0);
    EXPECT_EQ(LocalTemplateOrder::compare("v99999999999999999999", "V99999999999999999999"), 0);
}

}  // namespace
}  // namespace quillora
