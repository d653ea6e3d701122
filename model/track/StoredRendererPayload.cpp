#include "model/track/StoredRendererPayload.h"

#include <map>

#include <nlohmann/json.hpp>

namespace quillora {
namespace {

std::optional<std::string> storedText(const nlohmann::json& value, const char* key) {
    if (!value.is_object()) return std::nullopt;
    auto found = value.find(key);
    if (found == value.end() || !found->is_string()) return std::nullopt;
    return found->get<std::string>();
}

}  // namespace

StoredRendererPayload::StoredRendererPayload(ISFRenderWrapper::Kind kind, OpaqueStoredForm storedForm)
    : kind_(kind), storedForm_(std::move(storedForm)) {}

std::string StoredRendererPayload::name() const {
    using Kind = ISFRenderWrapper::Kind;
    const nlohmann::json& stored = storedForm_.json();
    switch (kind_) {
        case Kind::gif: return "GIF";
        case Kind::externalVideo: return storedText(stored, "name").value_or("Video");
        case Kind::isf:
            if (auto name = storedText(stored, "name")) return *name;
            return storedText(stored, "filename").value_or("ISF");
        case Kind::image: return storedText(stored, "name").value_or("Image");
        case Kind::feedback: return "Feedback";
        case Kind::text: return "Text - " + storedText(stored, "text").value_or("");
        case Kind::mask: return "Mask";
        case Kind::textureSampler:
        case Kind::textureResizer: return "Track Input Texture";
        case Kind::scn3d: return "3D System";
        case Kind::sdf: return "SDF 3D";
        case Kind::gpuEffect:
            if (auto name = storedText(stored, "displayName")) return *name;
            return storedText(stored, "type").value_or("Effect");
        case Kind::camera: return "Camera";
        case Kind::syphon: return "Syphon";
        case Kind::ndi: return "NDI";
        case Kind::capturer: return "Capturer";
        case Kind::effect:
        case Kind::chain:
        case Kind::empty: break;
    }
    return std::string(ISFRenderWrapper::kindName(kind_));
}

void StoredRendererPayload::encode(Encoder& encoder) const { storedForm_.encode(encoder); }

void StoredRendererPayload::regenerateIDs() {
    std::map<UUID, UUID> replacements;
    storedForm_.refreshIdentifiers(replacements);
}

}  // namespace quillora
