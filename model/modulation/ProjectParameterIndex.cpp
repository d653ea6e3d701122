#include "model/modulation/ProjectParameterIndex.h"

#include "model/parameters/ProjectIndexEntries.h"

namespace quillora {

const ProjectParameterIndex& ProjectParameterIndex::empty() {
    static const ProjectParameterIndex index;
    return index;
}

ProjectParameterIndex ProjectParameterIndex::build(std::vector<ParameterIndexEntry> projectEntries) {
    ProjectParameterIndex index;
    if (projectEntries.empty()) return index;
    index.entries.reserve(projectEntries.size());
    for (ParameterIndexEntry& entry : projectEntries) {
        UUID id = entry.id;
        index.entries.try_emplace(id, std::move(entry));
    }
    return index;
}

ProjectParameterIndex ProjectParameterIndex::init(const Project& project) {
    return build(ProjectIndexEntries::entries(project));
}

const ParameterIndexEntry* ProjectParameterIndex::find(const UUID& id) const {
    auto found = entries.find(id);
    return found != entries.end() ? &found->second : nullptr;
}

}  // namespace quillora
