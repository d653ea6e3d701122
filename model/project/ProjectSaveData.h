#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>

#include "model/values/playlists/MediaURL.h"
#include "platform/coding/CodingFwd.h"

namespace quillora {

// Where a project lives on disk, as the recent-project lists and the project files name it.
struct ProjectSaveData {
    std::string name;
    // The project folder's file URL.
    MediaURL url = MediaURL::fileURL("/");
    std::string path;

    friend bool operator==(const ProjectSaveData&, const ProjectSaveData&) = default;
    size_t hash() const;

    // "name", "url", "path", all required.
    static ProjectSaveData decode(const Decoder& decoder);
    void encode(Encoder& encoder) const;
};

// The type that project folders (".zor") are declared as: a folder shown as one document.
struct ZorProjectType {
    const char* identifier;          // "com.tidewellForge.zor"
    const char* conformsTo;          // the package type
    const char* mimeType;            // for the shared-mime-info description
    const char* filenameExtension;   // "zor"
    const char* untitledName;        // proposed by the save choosers
};
const ZorProjectType& zorProjectType();

}  // namespace quillora

template <>
struct std::hash<quillora::ProjectSaveData> {
    size_t operator()(const quillora::ProjectSaveData& value) const noexcept { return value.hash(); }
};
