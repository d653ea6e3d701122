#include "model/parameters/ParameterListItem.h"

#include <gtest/gtest.h>

#include "model/parameters/Parameter.h"

namespace quillora {
namespace {

std::shared_ptr<Parameter> inGroup(std::optional<std::string> group) {
    auto parameter = Parameter::makeBool("p", false);
    parameter->group = std::move(group);
    return parameter;
}

std::string shape(const std::vector<ParameterListItem>& items) {
    std::string text;
    for (const auto& item : items) {
        if (const auto* group = std::get_if<ParameterListItem::Group>(&item.item))
            text += "[" + group->name + ":" + std::to_string(group->parameters.size()) + "]";
        else
            text += "s";
    }
    return text;
}

TEST(ParameterListItemTest, OnlyNeighbouringRunsFormGroups) {
    struct Case {
        std::vector<std::optional<std::string>> groups;
        const char* shape;
    };
    const Case cases[] = {
        {{std::nullopt, "Color", "Color", std::nullopt}, "s[Color:2]s"},
        {{"Color", std::nullopt, "Color"}, "[Color:1]s[Color:1]"},
        {{"Color", "color"}, "[Color:1][color:1]"},
        {{}, ""},
    };
    for (const Case& c : cases) {
        std::vector<std::shared_ptr<Parameter>> parameters;
        for (const auto& group : c.groups) parameters.push_back(inGroup(group));
        EXPECT_EQ(shape(ParameterListItem::groupConsecutive(parameters)), c.shape);
    }
}

TEST(ParameterListItemTest, IdentitiesOfSinglesAndGroups) {
    auto parameter = inGroup("Color");
    parameter->id = *UUID::fromString("00000000-0000-0000-0000-000000000001");
    auto items = ParameterListItem::groupConsecutive({parameter});
    EXPECT_EQ(items[0].id(), "group-Color-00000000-0000-0000-0000-000000000001");
    EXPECT_EQ(ParameterListItem{ParameterListItem::Single{parameter}}.id(), "00000000-0000-0000-0000-000000000001");
    ParameterListItem empty{ParameterListItem::Group{"X", {}}};
    EXPECT_EQ(empty.id(), "group-X-");
}

}  // namespace
}  // namespace quillora
