#include "model/values/playlists/PointCloudLoader.h"

namespace quillora {
namespace {

// Main thread only.
std::shared_ptr<PointCloudLoader>& loaderSlot() {
    static std::shared_ptr<PointCloudLoader> loader;
    return loader;
}

}  // namespace

std::shared_ptr<PointCloudLoader> PointCloudLoader::shared() { return loaderSlot(); }

void PointCloudLoader::setShared(std::shared_ptr<PointCloudLoader> loader) { loaderSlot() = std::move(loader); }

}  // namespace quillora
