#pragma once

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "model/parameters/ParameterIndexEntry.h"

namespace quillora {

// One labelled member of an object that lists index entries: the label appended to the
// prefix, and which of the object's value members it names (one of the three). The lists of
// the fixed-layout objects are tables of these rows, so each table reads like its layout.
template <class Fields>
struct IndexRow {
    std::string_view label;
    std::shared_ptr<FloatValue> Fields::*floatMember = nullptr;
    std::shared_ptr<BoolValue> Fields::*boolMember = nullptr;
    std::shared_ptr<SelectValue> Fields::*selectMember = nullptr;

    static constexpr IndexRow number(std::string_view label, std::shared_ptr<FloatValue> Fields::*member) {
        return {label, member, nullptr, nullptr};
    }
    static constexpr IndexRow flag(std::string_view label, std::shared_ptr<BoolValue> Fields::*member) {
        return {label, nullptr, member, nullptr};
    }
    static constexpr IndexRow choice(std::string_view label, std::shared_ptr<SelectValue> Fields::*member) {
        return {label, nullptr, nullptr, member};
    }
};

// A colour member listed as a colour group under prefix + label.
template <class Fields>
struct ColorRow {
    std::string_view label;
    std::shared_ptr<ColorValue> Fields::*member;
};

// The labelled members of an object's fixed list, in list order; its colour groups follow them.
template <class Fields>
struct IndexLayout {
    std::span<const IndexRow<Fields>> rows;
    std::span<const ColorRow<Fields>> colors;
};

// Appends the rows' entries, prefix + label each. A member not set (an object still being
// built) gives no entry rather than an entry over nothing.
template <class Fields>
void appendRows(std::vector<ParameterIndexEntry>& list, const Fields& fields, std::span<const IndexRow<Fields>> rows,
                const std::string& prefix) {
    for (const IndexRow<Fields>& row : rows) {
        std::string path = prefix;
        path += row.label;
        if (row.floatMember) {
            if (const auto& value = fields.*(row.floatMember))
                list.push_back(ParameterIndexEntry::initFloat(value, path));
        } else if (row.boolMember) {
            if (const auto& value = fields.*(row.boolMember))
                list.push_back(ParameterIndexEntry::initBool(value, path));
        } else if (row.selectMember) {
            if (const auto& value = fields.*(row.selectMember))
                list.push_back(ParameterIndexEntry::initSelect(value, path));
        }
    }
}

template <class Fields>
void appendColorRows(std::vector<ParameterIndexEntry>& list, const Fields& fields,
                     std::span<const ColorRow<Fields>> rows, const std::string& prefix) {
    for (const ColorRow<Fields>& row : rows)
        if (const auto& color = fields.*(row.member))
            appendEntries(list, ParameterIndexEntry::hsvIndexEntries(color, prefix + std::string(row.label)));
}

// prefix + text + number in decimal.
inline std::string numberedPath(const std::string& prefix, std::string_view text, size_t number) {
    return prefix + std::string(text) + std::to_string(number);
}

}  // namespace quillora
