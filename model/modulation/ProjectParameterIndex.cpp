#include "model/modulation/ProjectParameterIndex.h"

namespace quillora {

const ProjectParameterIndex& ProjectParameterIndex::empty() {
    static const ProjectParameterIndex index;
    return index;
}

ProjectParameterIndex ProjectParameterIndex::build(const std::vector<ParameterIndexEntry>& projectEntries) {
    ProjectParameterIndex index;
    index.entries.reserve(projectEntries.size());
    for (const ParameterIndexEntry& entry : projectEntries) index.entries.emplace(entry.id, entry);
    return index;
}

const ParameterIndexEntry* ProjectParameterIndex::find(const UUID& id) const {
    auto found = entries.find(id);
    return found != entries.end() ? &found->second : nullptr;
}

}  // namespace quillora
