#pragma once

#include <unordered_map>
#include <vector>

#include "model/parameters/ParameterIndexEntry.h"
#include "platform/uuid/UUID.h"

namespace quillora {

class Project;

// The project's parameters by identifier, built from the project's index entries in order.
struct ProjectParameterIndex {
    std::unordered_map<UUID, ParameterIndexEntry> entries;

    // One shared empty index: a project starts with it until its first rebuild.
    static const ProjectParameterIndex& empty();
    // When two entries share an identifier the earlier one stays. The entries are moved in: a
    // copy of an entry copies each of its closures.
    static ProjectParameterIndex build(std::vector<ParameterIndexEntry> projectEntries);
    // From a fresh walk of the project. Main thread.
    static ProjectParameterIndex init(const Project& project);

    const ParameterIndexEntry* find(const UUID& id) const;
};

}  // namespace quillora
