#include "model/values/playlists/LocalMediaNotice.h"

#include <any>
#include <map>
#include <string>

#include "platform/notify/NotificationCenter.h"

namespace quillora {

void LocalMediaNotice::post(const std::filesystem::path& file) {
    std::map<std::string, std::any> userInfo{{"url", file}};
    NotificationCenter::defaultCenter().post(std::string(name), nullptr, std::any(std::move(userInfo)));
}

}  // namespace quillora
