#include "render/isf/ISFShaderSources.h"

#include <mutex>

namespace quillora {
namespace {

std::mutex& installedMutex() {
    static std::mutex mutex;
    return mutex;
}

std::shared_ptr<ISFShaderSources>& installed() {
    static auto* sources = new std::shared_ptr<ISFShaderSources>(std::make_shared<ISFShaderSources>());
    return *sources;
}

}  // namespace

std::optional<std::filesystem::path> ISFShaderSources::saveISF(const ISFShaderResponse&, bool) { return std::nullopt; }

void ISFShaderSources::applyInputMetadata(const std::vector<std::shared_ptr<Parameter>>&,
                                          const std::filesystem::path&) {}

std::optional<std::string> ISFShaderSources::sidecarDisplayName(const std::filesystem::path&) { return std::nullopt; }

std::shared_ptr<ISFShaderSources> ISFShaderSources::shared() {
    std::lock_guard lock(installedMutex());
    return installed();
}

void ISFShaderSources::install(std::shared_ptr<ISFShaderSources> sources) {
    std::lock_guard lock(installedMutex());
    installed() = sources ? std::move(sources) : std::make_shared<ISFShaderSources>();
}

}  // namespace quillora
