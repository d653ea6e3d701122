#pragma once

#include <functional>
#include <optional>
#include <string>

namespace quillora {

// One choice setting that chain snapshots capture and recall as text. Both functions reach the
// setting through a weak reference: once it is gone, read gives none and write does nothing.
struct SnapshotChoice {
    std::string key;
    std::function<std::optional<std::string>()> read;
    std::function<void(const std::string&)> write;
};

}  // namespace quillora
