#pragma once

#include <optional>

#include "platform/observe/ObservableObject.h"
#include "platform/observe/Published.h"

namespace quillora {

// The value the last snapshot recall gave a parameter, so its slider can show that the value
// was changed since. The chain's snapshot recall sets and clears it on the main thread.
class SnapshotEditMark : public ObservableObject {
public:
    Published<std::optional<float>> savedValue{std::nullopt, this};
};

}  // namespace quillora
