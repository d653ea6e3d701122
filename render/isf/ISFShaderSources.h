#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quillora {

class Parameter;
struct ISFShaderResponse;

// What shader scenes ask of the shader library: writing a service shader to disk, the input
// metadata of a shader file and the display name its sidecar gives. Until the library is
// installed the default answers "not found" to each, so scenes of service shaders cannot be
// built and keep their stored form. Main thread, or a decoding thread.
class ISFShaderSources {
public:
    virtual ~ISFShaderSources() = default;

    // The path of the fragment file written for the record, or none.
    virtual std::optional<std::filesystem::path> saveISF(const ISFShaderResponse& response, bool temporary);
    // Applies the labels, groups and header defaults of the shader's inputs to the parameters of
    // the same names.
    virtual void applyInputMetadata(const std::vector<std::shared_ptr<Parameter>>& parameters,
                                    const std::filesystem::path& shaderPath);
    // The non-empty display name from the shader's metadata sidecar, or none.
    virtual std::optional<std::string> sidecarDisplayName(const std::filesystem::path& shaderPath);

    static std::shared_ptr<ISFShaderSources> shared();
    // Null restores the default.
    static void install(std::shared_ptr<ISFShaderSources> sources);
};

}  // namespace quillora
