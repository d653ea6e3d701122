#pragma once

#include <filesystem>
#include <string_view>

namespace quillora {

// Tells the project's media bookkeeping that a local file entered a playlist: the notification
// "QuilloraLocalMediaFileAdded" on the default centre, with no object and the user info
// std::map<std::string, std::any>{{"url", the file's absolute path}}.
class LocalMediaNotice {
public:
    static constexpr std::string_view name = "QuilloraLocalMediaFileAdded";
    static void post(const std::filesystem::path& file);
};

}  // namespace quillora
