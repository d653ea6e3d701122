#include "model/parameters/ParameterIndexable.h"

namespace quillora {

void ParameterIndexable::reassignParameterIds() const {
    for (const ParameterIndexEntry& entry : parameterIndexEntries("")) entry.reassignId();
}

std::vector<UUID> ParameterIndexable::parameterIds() const {
    std::vector<ParameterIndexEntry> entries = parameterIndexEntries("");
    std::vector<UUID> ids;
    ids.reserve(entries.size());
    for (const ParameterIndexEntry& entry : entries) ids.push_back(entry.id);
    return ids;
}

}  // namespace quillora
