#pragma once

#include <algorithm>
#include <string_view>
#include <vector>

namespace quillora {

// The order in which local project templates are listed: by name as a file browser orders
// names (letters without regard to case, runs of digits by their numeric value), stable for
// names that compare equal.
struct LocalTemplateOrder {
    // Negative, zero or positive as a sorts before, with or after b.
    static int compare(std::string_view a, std::string_view b);

    // Sorts anything with a `name` in place.
    template <class Template>
    static void sort(std::vector<Template>& templates) {
        std::stable_sort(templates.begin(), templates.end(),
                         [](const Template& a, const Template& b) { return compare(a.name, b.name) < 0; });
    }
};

}  // namespace quillora
