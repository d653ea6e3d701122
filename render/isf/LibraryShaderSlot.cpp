#include "render/isf/LibraryShaderSlot.h"

#include <system_error>

#include <nlohmann/json.hpp>

#include "model/files/QuilloraFileManager.h"
#include "model/track/ISFMixer.h"
#include "model/track/ISFRenderWrapper.h"
#include "model/track/VideoEffect.h"
#include "platform/coding/DecodingError.h"
#include "platform/coding/JSONCoding.h"
#include "platform/coding/StoredLimits.h"
#include "platform/files/SafePath.h"
#include "platform/files/WholeFile.h"
#include "platform/log/Log.h"
#include "render/isf/ISFSceneWrapper.h"
#include "render/isf/ISFShaderResponse.h"

namespace quillora {
namespace {

namespace fs = std::filesystem;

const char* text(bool value) { return value ? "true" : "false"; }

bool isRegularFile(const fs::path& path) {
    std::error_code error;
    return fs::is_regular_file(path, error);
}

}  // namespace

bool LibraryShaderSlot::namesShaderFile(std::string_view id) {
    return id.starts_with("/") || id.find(".fs") != std::string_view::npos;
}

std::optional<fs::path> LibraryShaderSlot::resolvedShaderFile(std::string_view id) {
    if (id.empty() || id.find('\0') != std::string_view::npos) return std::nullopt;
    fs::path path(id);
    // A relative path would resolve against whatever the working folder happens to be.
    if (!path.is_absolute() || !ISFSceneWrapper::liesInShaderFolders(path)) return std::nullopt;
    std::error_code error;
    fs::path resolved = fs::weakly_canonical(path, error);
    if (error) return std::nullopt;
    return resolved;
}

fs::path LibraryShaderSlot::sidecarPath(const fs::path& shaderFile) {
    fs::path sidecar = shaderFile;
    if (sidecar.extension() == ".fs") {
        sidecar.replace_extension(".metadata.json");
    } else {
        sidecar += ".metadata.json";
    }
    return sidecar;
}

std::optional<std::string> LibraryShaderSlot::sidecarFilename(const fs::path& shaderFile) {
    fs::path sidecar = sidecarPath(shaderFile);
    if (!ISFSceneWrapper::liesInShaderFolders(sidecar)) return std::nullopt;
    auto bytes = WholeFile::read(sidecar, limits::maximumShaderSidecarBytes);
    if (!bytes) return std::nullopt;
    try {
        nlohmann::json metadata = parseJSON(bytes.take());
        if (!metadata.is_object()) return std::nullopt;
        auto found = metadata.find("filename");
        if (found == metadata.end() || !found->is_string()) return std::nullopt;
        std::string filename = found->get<std::string>();
        if (filename.empty()) return std::nullopt;
        return filename;
    } catch (const DecodingError&) {
        return std::nullopt;
    }
}

std::shared_ptr<VideoEffect> LibraryShaderSlot::initISF(const ISFShaderResponse& entry, EffectType renderType,
                                                        ShaderEntryOrigin origin) {
    bool custom = origin == ShaderEntryOrigin::localShaderFiles && namesShaderFile(entry.id);
    logf("[VideoEffect+isf] id=%s custom=%s title=%s", entry.id.c_str(), text(custom),
         entry.title.value_or("").c_str());

    std::shared_ptr<ISFSceneWrapper> wrapper;
    if (custom) {
        std::optional<fs::path> file = resolvedShaderFile(entry.id);
        if (!file) {
            logf("[VideoEffect+isf] FAILED — path is not in the shader folders path=%s", entry.id.c_str());
            return nullptr;
        }
        logf("[VideoEffect+isf] custom path exists=%s path=%s", text(isRegularFile(*file)), file->c_str());
        wrapper = ISFSceneWrapper::initCustom(file->string(), entry);
        if (auto filename = sidecarFilename(*file)) wrapper->displayName = *filename;
    } else {
        try {
            wrapper = ISFSceneWrapper::initAPI(entry, false);
        } catch (const DecodingError&) {
            wrapper = nullptr;
        }
        if (!wrapper) {
            logf("[VideoEffect+isf] FAILED — wrapper is nil");
            return nullptr;
        }
    }

    auto slot = VideoEffect::create(ISFRenderWrapper::payload(ISFRenderWrapper::Kind::isf, wrapper), renderType);
    // Shader slots blend with mix whatever their render type.
    slot->mixer()->blendMode = ISFMixer::BlendMode::mix;
    slot->mixer()->refreshActiveBlendMode();
    logf("[VideoEffect+isf] SUCCESS wrapper.filename=%s", wrapper->filename.c_str());
    return slot;
}

}  // namespace quillora
