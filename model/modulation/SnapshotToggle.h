#pragma once

#include <functional>
#include <string>

namespace quillora {

// One on/off setting that chain snapshots capture and recall. Both functions reach the setting
// through a weak reference: once it is gone, read gives false and write does nothing.
struct SnapshotToggle {
    std::string key;
    std::function<bool()> read;
    std::function<void(bool)> write;
};

}  // namespace quillora
