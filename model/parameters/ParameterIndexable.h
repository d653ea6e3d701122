#pragma once

#include <string>
#include <vector>

#include "model/parameters/ParameterIndexEntry.h"

namespace quillora {

// A model object that owns parameters and lists them for the project's parameter index, in a
// fixed order, every path beginning with the prefix it is given.
class ParameterIndexable {
public:
    virtual ~ParameterIndexable() = default;

    virtual std::vector<ParameterIndexEntry> parameterIndexEntries(const std::string& prefix) const = 0;

    // Gives every listed value object a fresh id, in list order.
    void reassignParameterIds() const;
    // The ids of the entries under the empty prefix, in list order.
    std::vector<UUID> parameterIds() const;
};

}  // namespace quillora
