#pragma once

#include <memory>
#include <string>

namespace quillora {

class FloatValue;

// A snapshot switch softened by a fade: while the switch turns on or off during a timed
// recall, `amount` (the live value, 0 meaning invisible) fades in or out instead.
struct SnapshotFadeSwitch {
    std::string key;
    std::shared_ptr<FloatValue> amount;
};

}  // namespace quillora
