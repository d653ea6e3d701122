#pragma once

#include <unordered_map>
#include <vector>

#include "model/parameters/ParameterIndexEntry.h"
#include "platform/uuid/UUID.h"

namespace quillora {

// The project's parameters by identifier, built from the project's index entries in order.
struct ProjectParameterIndex {
    std::unordered_map<UUID, ParameterIndexEntry> entries;

    // One shared empty index: a project starts with it until its first rebuild.
    static const ProjectParameterIndex& empty();
    // When two entries share an identifier the earlier one stays.
    static ProjectParameterIndex build(const std::vector<ParameterIndexEntry>& projectEntries);

    const ParameterIndexEntry* find(const UUID& id) const;
};

}  // namespace quillora
