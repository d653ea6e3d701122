#include "model/values/TextureSource.h"

#include <array>
#include <optional>
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/coding/Codable.h"
#include "platform/coding/KeyedDecodingContainer.h"
#include "platform/coding/KeyedEncodingContainer.h"
#include "platform/coding/SingleValueDecodingContainer.h"
#include "platform/coding/SingleValueEncodingContainer.h"

namespace quillora {
namespace {

struct StoredCase {
    std::string_view key;
    TextureSource::Kind kind;
};

// In the order the reader tries them.
constexpr std::array<StoredCase, 7> payloadCases{{
    {"track", TextureSource::Kind::track},
    {"trackPosition", TextureSource::Kind::track},
    {"fluidVolume", TextureSource::Kind::fluidVolume},
    {"embeddedChain", TextureSource::Kind::embeddedChain},
    {"cameraDepth", TextureSource::Kind::cameraDepth},
    {"effectOutput", TextureSource::Kind::effectOutput},
    {"chainOutput", TextureSource::Kind::chainOutput},
}};

std::string_view storedName(TextureSource::Kind kind) {
    switch (kind) {
        case TextureSource::Kind::track: return "track";
        case TextureSource::Kind::fluidVolume: return "fluidVolume";
        case TextureSource::Kind::embeddedChain: return "embeddedChain";
        case TextureSource::Kind::cameraDepth: return "cameraDepth";
        case TextureSource::Kind::effectOutput: return "effectOutput";
        case TextureSource::Kind::chainOutput: return "chainOutput";
        case TextureSource::Kind::inputTexture: return "inputTexture";
        case TextureSource::Kind::projectionOutput: return "projectionOutput";
        case TextureSource::Kind::projectionQuadMask: return "projectionQuadMask";
    }
    return "inputTexture";
}

std::optional<TextureSource> decodePayload(const KeyedDecodingContainer& container, const StoredCase& stored) {
    try {
        KeyedDecodingContainer payload = container.nestedContainer(stored.key);
        switch (stored.kind) {
            case TextureSource::Kind::cameraDepth:
                return TextureSource::cameraDepth(payload.decode<std::string>("_0"));
            case TextureSource::Kind::track: return TextureSource::track(payload.decode<UUID>("_0"));
            case TextureSource::Kind::fluidVolume: return TextureSource::fluidVolume(payload.decode<UUID>("_0"));
            case TextureSource::Kind::embeddedChain: return TextureSource::embeddedChain(payload.decode<UUID>("_0"));
            case TextureSource::Kind::effectOutput: return TextureSource::effectOutput(payload.decode<UUID>("_0"));
            case TextureSource::Kind::chainOutput: return TextureSource::chainOutput(payload.decode<UUID>("_0"));
            default: return std::nullopt;
        }
    } catch (const DecodingError&) {
        return std::nullopt;  // a malformed payload only rules this key out
    }
}

}  // namespace

TextureSource TextureSource::cameraDepth(std::string deviceIdentifier) {
    TextureSource source(Kind::cameraDepth, UUID());
    source.deviceIdentifier_ = std::move(deviceIdentifier);
    return source;
}

TextureSource TextureSource::decode(const Decoder& decoder) {
    const nlohmann::json& stored = decoder.json();
    if (stored.is_object()) {
        KeyedDecodingContainer container = decoder.container();
        for (const StoredCase& stored : payloadCases) {
            if (!container.contains(stored.key)) continue;
            if (auto source = decodePayload(container, stored)) return *source;
        }
        return inputTexture();
    }
    if (stored.is_string()) {
        std::string name = decoder.singleValueContainer().decode<std::string>();
        if (name == "projectionOutput") return projectionOutput();
        if (name == "projectionQuadMask") return projectionQuadMask();
        return inputTexture();
    }
    throw DecodingError::typeMismatch("TextureSource", decoder,
                                      "Expected a texture source object or name but found something else.");
}

void TextureSource::encode(Encoder& encoder) const {
    switch (kind_) {
        case Kind::inputTexture:
        case Kind::projectionOutput:
        case Kind::projectionQuadMask: encoder.singleValueContainer().encode(storedName(kind_)); return;
        case Kind::cameraDepth: {
            KeyedEncodingContainer payload = encoder.container().nestedContainer(storedName(kind_));
            payload.encode("_0", deviceIdentifier_);
            return;
        }
        default: {
            KeyedEncodingContainer payload = encoder.container().nestedContainer(storedName(kind_));
            payload.encode("_0", id_);
            return;
        }
    }
}

}  // namespace quillora
