#pragma once

#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace quillora {

class Parameter;

// An element of an effect card's parameter list: a parameter on its own, or a group heading
// with the run of neighbouring parameters that name that group. Holds the parameters, not
// copies.
struct ParameterListItem {
    struct Single {
        std::shared_ptr<Parameter> parameter;
    };
    struct Group {
        std::string name;
        std::vector<std::shared_ptr<Parameter>> parameters;
    };

    std::variant<Single, Group> item;

    // The parameter's id as text; "group-" + name + "-" + the first parameter's id for a group.
    std::string id() const;

    // Groups form only from runs of neighbouring parameters with exactly the same group name;
    // the order never changes.
    static std::vector<ParameterListItem> groupConsecutive(const std::vector<std::shared_ptr<Parameter>>& parameters);
};

}  // namespace quillora
