#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace quillora::isf {

// One entry of IMPORTED: an image file (or six for a cube map) the shader samples by name.
struct ISFImport {
    std::string name;
    // As written in the header, relative to the shader's folder.
    std::vector<std::string> paths;
    // Resolved inside the shader's folder; empty when the document has no folder.
    std::vector<std::filesystem::path> resolvedPaths;
    bool cube = false;
};

}  // namespace quillora::isf
