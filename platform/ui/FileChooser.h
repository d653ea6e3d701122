#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace quillora {

// The system's file open panel, as the model asks for it. The application implements it with
// a Qt dialog and installs it at start-up; tests install a fake. Without an installed chooser
// every request reads as cancelled.
class FileChooser {
public:
    struct Request {
        bool canChooseFiles = true;
        bool canChooseDirectories = false;
        bool allowsMultipleSelection = false;
        // MIME types the panel offers; a type ending in "/*" stands for its whole family.
        std::vector<std::string> allowedContentTypes;
        // Extensions without the dot, for kinds no MIME type names.
        std::vector<std::string> allowedFileExtensions;
        std::string message;
    };

    virtual ~FileChooser() = default;

    // Runs the panel modally on the main thread. The chosen absolute paths; empty when the
    // user cancelled.
    virtual std::vector<std::filesystem::path> runModal(const Request& request) = 0;

    static const std::shared_ptr<FileChooser>& shared() { return sharedChooser(); }
    static void setShared(std::shared_ptr<FileChooser> chooser) { sharedChooser() = std::move(chooser); }

    // The installed chooser's answer, or nothing when none is installed.
    static std::vector<std::filesystem::path> choose(const Request& request) {
        const auto& chooser = sharedChooser();
        return chooser ? chooser->runModal(request) : std::vector<std::filesystem::path>{};
    }

private:
    static std::shared_ptr<FileChooser>& sharedChooser() {
        static std::shared_ptr<FileChooser> chooser;
        return chooser;
    }
};

}  // namespace quillora
