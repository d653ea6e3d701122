#pragma once

#include <memory>
#include <string>
#include <vector>

namespace quillora {

class FloatValue;

// A group of live parameters that must not fade while the snapshot switch `key` changes: they
// jump to their targets when it turns on and hold still while it fades out.
struct SnapshotHeldSection {
    std::string key;
    std::vector<std::shared_ptr<FloatValue>> parameters;
};

}  // namespace quillora
