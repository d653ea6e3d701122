#pragma once

#include <vector>

#include "model/modulation/SnapshotChoice.h"
#include "model/modulation/SnapshotToggle.h"

namespace quillora {

// An object whose on/off switches and choices chain snapshots keep besides float values. Both
// lists are built afresh on every request from the object's state at that moment.
class SnapshotDiscreteProviding {
public:
    virtual std::vector<SnapshotToggle> snapshotToggles() const = 0;
    virtual std::vector<SnapshotChoice> snapshotChoices() const { return {}; }

protected:
    ~SnapshotDiscreteProviding() = default;
};

}  // namespace quillora
