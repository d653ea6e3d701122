#include "model/global/LocalTemplateStore.h"

#include <system_error>

#include <nlohmann/json.hpp>

#include "model/files/QuilloraFileManager.h"
#include "model/modulation/LocalTemplateOrder.h"
#include "platform/coding/JSONCoding.h"
#include "platform/files/WholeFile.h"

namespace quillora {
namespace {

// The "icon" member of the bundle's side file; none when the file is missing, unreadable or
// not an object holding a string there.
std::optional<std::string> iconOf(const std::filesystem::path& bundle) {
    FileResult<std::string> bytes = WholeFile::read(bundle / "template-info.json", limits::maximumDocumentBytes);
    if (!bytes) return std::nullopt;
    nlohmann::json info;
    try {
        info = parseJSON(bytes.value());
    } catch (const DecodingError&) {
        return std::nullopt;
    }
    if (!info.is_object()) return std::nullopt;
    auto icon = info.find("icon");
    if (icon == info.end() || !icon->is_string()) return std::nullopt;
    return icon->get<std::string>();
}

}  // namespace

LocalTemplateStore& LocalTemplateStore::shared() {
    static LocalTemplateStore store(QuilloraFileManager::folderURL(QuilloraFileManager::SubFolder::templates));
    return store;
}

LocalTemplateStore::LocalTemplateStore(std::filesystem::path folder) : folder_(std::move(folder)) { refresh(); }

void LocalTemplateStore::refresh() {
    std::vector<LocalTemplate> found;
    std::error_code error;
    std::filesystem::directory_iterator entries(folder_, error);
    if (!error) {
        for (const auto& entry : entries) {
            const std::filesystem::path& path = entry.path();
            std::string fileName = path.filename().string();
            if (fileName.empty() || fileName.front() == '.') continue;
            if (path.extension() != ".zor") continue;
            found.push_back({path, path.stem().string(), iconOf(path)});
        }
    }
    LocalTemplateOrder::sort(found);
    templates = std::move(found);
}

}  // namespace quillora
