#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/isf/ISFError.h"
#include "platform/isf/ISFImport.h"
#include "platform/isf/ISFPass.h"

namespace quillora::isf {

class ISFAttrib;

// A parsed ISF file: the JSON header (version 1 headers upgraded to version 2), the GLSL body
// and its companion vertex shader. No GL here. A document that fails to parse keeps a readable
// error and is not valid; reading never throws and never touches files beyond the shader's own.
class ISFDoc {
public:
    static constexpr size_t maxSourceBytes = 4 * 1024 * 1024;

    // Reads path and, next to it, the vertex shader at companionPath(path).
    static std::shared_ptr<ISFDoc> fromFile(const std::filesystem::path& path);
    // Where a fragment file's vertex shader lives: ".fs" replaced by ".vs", or ".vs" appended.
    static std::filesystem::path companionPath(const std::filesystem::path& fragmentPath);
    // Unsaved text. IMPORTED paths resolve against folder; without one they are errors.
    static std::shared_ptr<ISFDoc> fromSource(std::string_view fragmentSource,
                                              std::optional<std::string> vertexSource = std::nullopt,
                                              const std::filesystem::path& folder = {});

    bool valid() const { return !error_.has_value(); }
    const std::optional<ISFError>& error() const { return error_; }
    // Things that were tolerated (trailing commas in the header, unknown keys of a pass).
    const std::vector<std::string>& warnings() const { return warnings_; }

    const std::filesystem::path& path() const { return path_; }
    const std::filesystem::path& vertexPath() const { return vertexPath_; }
    const std::filesystem::path& folder() const { return folder_; }

    const std::string& description() const { return description_; }
    const std::string& credit() const { return credit_; }
    const std::string& vsn() const { return vsn_; }
    const std::vector<std::string>& categories() const { return categories_; }
    // 1 for version 1 files (no ISFVSN and PERSISTENT_BUFFERS or vv_ names), else the ISFVSN major.
    int isfVersion() const { return isfVersion_; }

    const std::vector<std::shared_ptr<ISFAttrib>>& inputs() const { return inputs_; }
    std::shared_ptr<ISFAttrib> input(std::string_view name) const;
    // At least one pass: a header without PASSES renders once into the output.
    const std::vector<ISFPass>& passes() const { return passes_; }
    const std::vector<ISFImport>& imports() const { return imports_; }
    // Every buffer a pass renders into, once each, in first-use order.
    std::vector<std::string> targetNames() const;
    // Version 1 persistent buffers that no pass renders into: still samplers, always empty.
    const std::vector<std::string>& unrenderedBufferNames() const { return unrenderedBuffers_; }
    bool isPersistentTarget(std::string_view name) const;
    bool isFloatTarget(std::string_view name) const;

    // The whole fragment file with the header comment blanked out (line breaks kept, so line n of
    // the body is line n of the file).
    const std::string& fragmentBody() const { return fragmentBody_; }
    const std::optional<std::string>& vertexSource() const { return vertexSource_; }
    const std::string& rawFragmentSource() const { return rawFragment_; }
    // The header as read and as upgraded to version 2 (JSON text).
    const std::string& jsonString() const { return jsonString_; }
    const std::string& upgradedJSONString() const { return upgradedJSON_; }

private:
    ISFDoc() = default;
    void parse(std::string_view fragmentSource);
    void fail(ISFError::Kind kind, std::string message);

    std::optional<ISFError> error_;
    std::vector<std::string> warnings_;
    std::filesystem::path path_, vertexPath_, folder_;
    std::string description_, credit_, vsn_;
    std::vector<std::string> categories_;
    int isfVersion_ = 2;
    std::vector<std::shared_ptr<ISFAttrib>> inputs_;
    std::vector<ISFPass> passes_;
    std::vector<ISFImport> imports_;
    std::vector<std::string> unrenderedBuffers_;
    std::string fragmentBody_, rawFragment_, jsonString_, upgradedJSON_;
    std::optional<std::string> vertexSource_;
};

}  // namespace quillora::isf
