#pragma once

// Gives every member of an index field set named by its layout a fresh value object, so a
// test sees the whole fixed list.

#include <memory>
#include <string>
#include <vector>

#include "model/parameters/IndexRows.h"
#include "model/values/BoolValue.h"
#include "model/values/ColorValue.h"
#include "model/values/FloatValue.h"
#include "model/values/SelectValue.h"

namespace quillora::testing {

template <class Fields>
Fields filled(const IndexLayout<Fields>& layout) {
    Fields fields{};
    for (const IndexRow<Fields>& row : layout.rows) {
        if (row.floatMember) fields.*(row.floatMember) = FloatValue::create(0.5f);
        if (row.boolMember) fields.*(row.boolMember) = BoolValue::create(false);
        if (row.selectMember) fields.*(row.selectMember) = SelectValue::create({"A", "B"}, 0);
    }
    for (const ColorRow<Fields>& row : layout.colors) fields.*(row.member) = ColorValue::create(1, 0, 0);
    return fields;
}

inline std::vector<std::string> pathsOf(const std::vector<ParameterIndexEntry>& entries) {
    std::vector<std::string> paths;
    for (const ParameterIndexEntry& entry : entries) paths.push_back(entry.path);
    return paths;
}

// " → " as a path separator in expectations.
inline std::string join(std::initializer_list<std::string> labels) {
    std::string path;
    for (const std::string& label : labels) {
        if (!path.empty()) path += " \u2192 ";
        path += label;
    }
    return path;
}

}  // namespace quillora::testing
