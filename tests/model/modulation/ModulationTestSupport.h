#pragma once

#include <memory>

#include "platform/defaults/UserDefaults.h"
#include "platform/files/TemporaryFolder.h"

namespace quillora::testing {

// A user-defaults store in a private folder, so tests never touch the user's own.
class TemporaryDefaults {
public:
    TemporaryDefaults() : defaults_(std::make_unique<UserDefaults>("modulation-test", folder_.path())) {}
    UserDefaults& operator*() { return *defaults_; }
    UserDefaults* operator->() { return defaults_.get(); }

private:
    TemporaryFolder folder_ = TemporaryFolder::make("modulation-defaults").take();
    std::unique_ptr<UserDefaults> defaults_;
};

}  // namespace quillora::testing
