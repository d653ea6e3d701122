#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "model/values/playlists/MediaURL.h"
#include "model/values/playlists/PLYLoadError.h"

namespace quillora {

class PLYDataSource;
class PointCloudGeometry;

namespace gpu {
class GLContext;
}

// What point-cloud playlists need from the point-cloud engine: a GPU to load onto, the reading
// of PLY files into GPU buffers, the opaque colour copy and the octree cache. The engine
// installs it; tests install fakes. Without one there is no GPU, and nothing is loaded.
class PointCloudLoader {
public:
    using Device = std::shared_ptr<gpu::GLContext>;

    // What a finished read produced.
    struct Result {
        int64_t vertexCount = 0;
        int64_t originalVertexCount = 0;
        bool hasNormals = false;
        bool hasColors = false;
        bool hasAlpha = false;
        std::optional<int64_t> octreePointCount;
        std::shared_ptr<PointCloudGeometry> geometry;
    };
    using Completion = std::function<void(std::variant<Result, PLYLoadError>)>;

    virtual ~PointCloudLoader() = default;

    // The GPU used when the owner set none; none when there is no GPU.
    virtual Device defaultDevice() = 0;
    // Reads the file off the main thread, at most maxVertexCount vertices (0 or less: all), and
    // calls back on the main thread with the result or the error (isGaussianSplat for a splat
    // file unless forcePlain). Progress from 0 to 1 arrives on the main thread as well.
    virtual void read(const MediaURL& url, int64_t maxVertexCount, bool forcePlain, const Device& device,
                      std::function<void(double)> progress, Completion completion) = 0;
    // Makes the source's opaque colour copy when it draws without alpha while its file has
    // alpha and no copy exists yet.
    virtual void makeOpaqueColorBuffer(PLYDataSource& source, const Device& device) = 0;
    // Removes the cached octree file of the key on the cache's own queue (failures ignored),
    // then calls done.
    virtual void removeCachedOctree(const std::string& cacheKey, std::function<void()> done) = 0;

    static std::shared_ptr<PointCloudLoader> shared();
    static void setShared(std::shared_ptr<PointCloudLoader> loader);
};

}  // namespace quillora
