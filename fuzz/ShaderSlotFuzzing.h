#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "render/isf/RenderPayloads.h"

namespace quillora::fuzzing {

// Shader slots are read into live shader effects, as the application reads them. Reading one
// may restore a shader file into the user's shader folders, so home and the data folders point
// at a private temporary folder for the whole run, removed at exit.
inline void readShaderSlotsLikeTheApplication() {
    static std::string folder = "/tmp/quillora-fuzz-XXXXXX";
    if (mkdtemp(folder.data())) {
        setenv("HOME", folder.c_str(), 1);
        setenv("XDG_DATA_HOME", (folder + "/data").c_str(), 1);
        unsetenv("XDG_DOCUMENTS_DIR");
        unsetenv("XDG_CONFIG_HOME");
        std::atexit([] {
            std::error_code error;
            std::filesystem::remove_all(folder, error);
        });
    }
    registerRenderPayloads();
}

}  // namespace quillora::fuzzing
