#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/observe/ObservableObject.h"
#include "platform/observe/Published.h"

namespace quillora {

// A private project template on this machine: a project bundle ("<name>.zor") in the
// templates library folder, with the icon named in its "template-info.json".
struct LocalTemplate {
    std::filesystem::path url;
    std::string name;
    std::optional<std::string> icon;
    friend bool operator==(const LocalTemplate&, const LocalTemplate&) = default;
};

// The list of local templates for the views, sorted by name as a file browser sorts. Main
// thread; the folder is read synchronously by refresh.
class LocalTemplateStore : public ObservableObject {
public:
    // Over the application's templates folder; created on first use, which lists it once.
    static LocalTemplateStore& shared();

    explicit LocalTemplateStore(std::filesystem::path folder);

    Published<std::vector<LocalTemplate>> templates{{}, this};

    // Rebuilds `templates` from the folder: its direct, visible children with the extension
    // "zor" exactly. A folder that cannot be listed gives an empty list.
    void refresh();

    const std::filesystem::path& folder() const { return folder_; }

private:
    std::filesystem::path folder_;
};

}  // namespace quillora
