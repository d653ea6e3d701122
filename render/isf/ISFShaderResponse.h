#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/coding/CodingFwd.h"

namespace quillora {

// A shader record of the shader library and the shader service: its identity, descriptive
// fields and both source texts. A user shader's record carries the file path as its id.
struct ISFShaderResponse {
    enum class ShaderType { filter, generator, displacement, feedbackEffect };

    std::string id;
    // ISO-8601; a record read without one is written without one.
    std::optional<std::string> createdAt;
    std::optional<std::string> updatedAt;
    std::optional<std::string> title;
    std::optional<std::string> thumbnailCloudinaryId;
    std::optional<std::string> screenshotURL;
    std::optional<std::string> description;
    std::optional<std::string> username;
    std::optional<std::string> creatorId;
    std::optional<ShaderType> shaderType;
    std::vector<std::string> publicCategories;
    std::vector<std::string> privateCategories;
    std::string rawFragmentSource;
    std::string rawVertexSource;
    std::optional<bool> isFavorite;
    std::optional<std::string> displayName;
    std::optional<int64_t> gpuComplexity;
    std::optional<std::string> gpuComplexityHash;

    bool operator==(const ISFShaderResponse&) const = default;

    static ISFShaderResponse decode(const Decoder& decoder);
    void encode(Encoder& encoder) const;
};

template <>
struct Coding<ISFShaderResponse> {
    static std::string typeName() { return "ISFShaderResponse"; }
    static ISFShaderResponse decode(const Decoder& decoder) { return ISFShaderResponse::decode(decoder); }
    static void encode(Encoder& encoder, const ISFShaderResponse& value) { value.encode(encoder); }
};

}  // namespace quillora
