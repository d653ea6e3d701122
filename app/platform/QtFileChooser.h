#pragma once

#include "platform/ui/FileChooser.h"

namespace quillora {

// The file open panel as a Qt dialog.
class QtFileChooser final : public FileChooser {
public:
    std::vector<std::filesystem::path> runModal(const Request& request) override;
};

}  // namespace quillora
