#include "render/isf/ISFShaderResponse.h"

#include <array>
#include <string_view>

#include "platform/coding/Codable.h"
#include "platform/coding/StoredLimits.h"
#include "platform/coding/StoredLists.h"
#include "platform/log/Log.h"

namespace quillora {
namespace {

constexpr std::array<std::string_view, 4> shaderTypeNames{"filter", "generator", "displacement", "feedbackEffect"};

std::optional<ISFShaderResponse::ShaderType> shaderTypeFromName(std::string_view name) {
    for (size_t i = 0; i < shaderTypeNames.size(); ++i)
        if (shaderTypeNames[i] == name) return static_cast<ISFShaderResponse::ShaderType>(i);
    return std::nullopt;
}

std::vector<std::string> categories(const KeyedDecodingContainer& container, std::string_view key) {
    return decodeEachLeniently<std::string>(container, key, limits::maximumShaderCategories)
        .value_or(std::vector<std::string>{});
}

}  // namespace

ISFShaderResponse ISFShaderResponse::decode(const Decoder& decoder) {
    KeyedDecodingContainer container = decoder.container();
    ISFShaderResponse response;
    response.id = container.decode<std::string>("id");
    response.createdAt = container.decodeLeniently<std::string>("createdAt");
    response.updatedAt = container.decodeLeniently<std::string>("updatedAt");
    response.title = container.decodeLeniently<std::string>("title");
    response.thumbnailCloudinaryId = container.decodeLeniently<std::string>("thumbnailCloudinaryId");
    response.screenshotURL = container.decodeLeniently<std::string>("screenshotURL");
    response.description = container.decodeLeniently<std::string>("description");
    response.username = container.decodeLeniently<std::string>("username");
    response.creatorId = container.decodeLeniently<std::string>("creatorId");
    if (auto type = container.decodeLeniently<std::string>("shaderType")) {
        response.shaderType = shaderTypeFromName(*type);
        if (!response.shaderType) logf("[STORED] unknown shader type left out: %s", type->c_str());
    }
    response.publicCategories = categories(container, "publicCategories");
    response.privateCategories = categories(container, "privateCategories");
    response.rawFragmentSource = container.decode<std::string>("rawFragmentSource");
    response.rawVertexSource = container.decodeLeniently<std::string>("rawVertexSource").value_or("");
    response.isFavorite = container.decodeLeniently<bool>("isFavorite");
    response.displayName = container.decodeLeniently<std::string>("displayName");
    response.gpuComplexity = container.decodeLeniently<int64_t>("gpuComplexity");
    response.gpuComplexityHash = container.decodeLeniently<std::string>("gpuComplexityHash");
    return response;
}

void ISFShaderResponse::encode(Encoder& encoder) const {
    KeyedEncodingContainer container = encoder.container();
    container.encode("id", id);
    container.encodeIfPresent("createdAt", createdAt);
    container.encodeIfPresent("updatedAt", updatedAt);
    container.encodeIfPresent("title", title);
    container.encodeIfPresent("thumbnailCloudinaryId", thumbnailCloudinaryId);
    container.encodeIfPresent("screenshotURL", screenshotURL);
    container.encodeIfPresent("description", description);
    container.encodeIfPresent("username", username);
    container.encodeIfPresent("creatorId", creatorId);
    if (shaderType) container.encode("shaderType", shaderTypeNames[static_cast<size_t>(*shaderType)]);
    // Empty lists are left out, so a record read without them is written as it was.
    if (!publicCategories.empty()) container.encode("publicCategories", publicCategories);
    if (!privateCategories.empty()) container.encode("privateCategories", privateCategories);
    container.encode("rawFragmentSource", rawFragmentSource);
    container.encode("rawVertexSource", rawVertexSource);
    container.encodeIfPresent("isFavorite", isFavorite);
    container.encodeIfPresent("displayName", displayName);
    container.encodeIfPresent("gpuComplexity", gpuComplexity);
    container.encodeIfPresent("gpuComplexityHash", gpuComplexityHash);
}

}  // namespace quillora
