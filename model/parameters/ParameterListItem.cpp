#include "model/parameters/ParameterListItem.h"

#include "model/parameters/Parameter.h"

namespace quillora {

std::string ParameterListItem::id() const {
    if (const auto* single = std::get_if<Single>(&item))
        return single->parameter ? single->parameter->id.uuidString() : std::string();
    const auto& group = std::get<Group>(item);
    std::string text = "group-" + group.name + "-";
    if (!group.parameters.empty() && group.parameters.front()) text += group.parameters.front()->id.uuidString();
    return text;
}

std::vector<ParameterListItem> ParameterListItem::groupConsecutive(
    const std::vector<std::shared_ptr<Parameter>>& parameters) {
    std::vector<ParameterListItem> items;
    for (const auto& parameter : parameters) {
        if (!parameter) continue;
        if (!parameter->group) {
            items.push_back({Single{parameter}});
            continue;
        }
        if (!items.empty())
            if (auto* last = std::get_if<Group>(&items.back().item); last && last->name == *parameter->group) {
                last->parameters.push_back(parameter);
                continue;
            }
        items.push_back({Group{*parameter->group, {parameter}}});
    }
    return items;
}

}  // namespace quillora
