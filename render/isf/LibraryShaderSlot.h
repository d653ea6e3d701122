#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>

#include "model/track/EffectType.h"

namespace quillora {

class VideoEffect;
struct ISFShaderResponse;

// Where a shader library entry came from. Only the user's own shader files name a file by
// their id; an entry from the shader service, a browser page or a tool carries an id that is
// a name, whatever it looks like.
enum class ShaderEntryOrigin : uint8_t { localShaderFiles, library };

// Effect slots made from shader library entries (the shader browser, the assistant's and the
// MCP shader tools, the random project generator). Main thread.
class LibraryShaderSlot {
public:
    // A shader slot of the given render type blending with mix, or none when the shader cannot be
    // set up: a library shader whose record cannot be written, or a local shader file that does
    // not lie in the user's shader folders.
    static std::shared_ptr<VideoEffect> initISF(const ISFShaderResponse& entry, EffectType renderType,
                                                ShaderEntryOrigin origin);

    // Whether an id of the local shader source names a file: it begins with "/" or holds ".fs".
    static bool namesShaderFile(std::string_view id);
    // The shader file an entry of the local source names, resolved, when it lies in the user's
    // shader folders; none for any other path.
    static std::optional<std::filesystem::path> resolvedShaderFile(std::string_view id);
    // The metadata sidecar of a shader file: its final ".fs" extension becomes ".metadata.json"
    // (a name without that extension gains the suffix); folders on the path are left alone.
    static std::filesystem::path sidecarPath(const std::filesystem::path& shaderFile);
    // The non-empty "filename" of the sidecar, or none when it is missing, too large, outside
    // the shader folders or not a metadata object.
    static std::optional<std::string> sidecarFilename(const std::filesystem::path& shaderFile);
};

}  // namespace quillora
