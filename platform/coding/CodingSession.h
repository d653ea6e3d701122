#pragma once

// Internal to platform/coding: included by its source files only.

#include <deque>
#include <optional>

#include <nlohmann/json.hpp>

#include "platform/coding/AnyCodingKey.h"
#include "platform/coding/CodingPathNode.h"

namespace quillora::detail {

// What one top-level decoding or encoding shares: the user info and, when encoding, the
// value being built plus the boxes that hold containers opened inside arrays.
struct CodingSession {
    CodingUserInfo userInfo;
    nlohmann::json root;
    // A container opened inside an array is written into a box of its own, since later
    // appends to the array would move it; the array holds a placeholder until the end.
    std::deque<nlohmann::json> boxes;
};

// An array slot that stands for boxes[index] until the encoding is finished.
nlohmann::json makeBoxPlaceholder(const CodingSession& session, size_t index);
// Puts every boxed value in place of its placeholder.
void spliceBoxes(CodingSession& session, nlohmann::json& value);

}  // namespace quillora::detail
