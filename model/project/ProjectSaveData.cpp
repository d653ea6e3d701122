#include "model/project/ProjectSaveData.h"

#include "platform/coding/Codable.h"

namespace quillora {

size_t ProjectSaveData::hash() const {
    size_t seed = 0;
    auto combine = [&seed](size_t value) { seed ^= value + 0x9E3779B97F4A7C15ull + (seed << 6) + (seed >> 2); };
    combine(std::hash<std::string>()(name));
    combine(std::hash<MediaURL>()(url));
    combine(std::hash<std::string>()(path));
    return seed;
}

ProjectSaveData ProjectSaveData::decode(const Decoder& decoder) {
    auto container = decoder.container();
    ProjectSaveData value;
    value.name = container.decode<std::string>("name");
    value.url = container.decode<MediaURL>("url");
    value.path = container.decode<std::string>("path");
    return value;
}

void ProjectSaveData::encode(Encoder& encoder) const {
    auto container = encoder.container();
    container.encode("name", name);
    container.encode("url", url);
    container.encode("path", path);
}

const ZorProjectType& zorProjectType() {
    static const ZorProjectType type{"com.tidewellForge.zor", "inode/directory", "application/x-quillora-project",
                                     "zor", "Untitled.zor"};
    return type;
}

}  // namespace quillora
