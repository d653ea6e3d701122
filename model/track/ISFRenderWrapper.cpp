#include "model/track/ISFRenderWrapper.h"

#include <array>
#include <functional>

#include "model/chain/Chain.h"
#include "model/chain/ChainDecodeDepth.h"
#include "model/track/RendererPayload.h"
#include "model/track/RendererPayloadRegistry.h"
#include "model/track/StoredRendererPayload.h"
#include "model/track/VideoEffect.h"
#include "platform/coding/Codable.h"

namespace quillora {
namespace {

constexpr std::array<std::string_view, ISFRenderWrapper::kindCount> kindNames{
    "effect", "gif", "externalVideo", "isf",   "image", "feedback", "text",  "mask",     "textureSampler", "textureResizer",
    "scn3d",  "sdf", "gpuEffect",     "camera", "syphon", "ndi",    "chain", "capturer", "empty"};

}  // namespace

std::string_view ISFRenderWrapper::kindName(Kind kind) { return kindNames[static_cast<size_t>(kind)]; }

std::optional<ISFRenderWrapper::Kind> ISFRenderWrapper::kindFromName(std::string_view name) {
    for (size_t i = 0; i < kindNames.size(); ++i)
        if (kindNames[i] == name) return static_cast<Kind>(i);
    return std::nullopt;
}

ISFRenderWrapper::ISFRenderWrapper() : kind_(Kind::empty) {}

ISFRenderWrapper ISFRenderWrapper::effect(std::shared_ptr<VideoEffect> slot) {
    return ISFRenderWrapper(Kind::effect, std::move(slot));
}

ISFRenderWrapper ISFRenderWrapper::chain(std::shared_ptr<Chain> chain) {
    return ISFRenderWrapper(Kind::chain, std::move(chain));
}

ISFRenderWrapper ISFRenderWrapper::payload(Kind kind, std::shared_ptr<RendererPayload> payload) {
    if (kind == Kind::effect || kind == Kind::chain || kind == Kind::empty || !payload) return ISFRenderWrapper();
    return ISFRenderWrapper(kind, std::move(payload));
}

bool ISFRenderWrapper::isLiveInput() const {
    return kind_ == Kind::camera || kind_ == Kind::syphon || kind_ == Kind::ndi;
}

std::shared_ptr<VideoEffect> ISFRenderWrapper::nestedEffect() const {
    auto held = std::get_if<std::shared_ptr<VideoEffect>>(&held_);
    return held ? *held : nullptr;
}

std::shared_ptr<Chain> ISFRenderWrapper::nestedChain() const {
    auto held = std::get_if<std::shared_ptr<Chain>>(&held_);
    return held ? *held : nullptr;
}

std::shared_ptr<RendererPayload> ISFRenderWrapper::payloadObject() const {
    auto held = std::get_if<std::shared_ptr<RendererPayload>>(&held_);
    return held ? *held : nullptr;
}

std::string ISFRenderWrapper::name() const {
    if (auto slot = nestedEffect()) return slot->name();
    if (auto nested = nestedChain()) return nested->name.get();
    if (auto object = payloadObject()) return object->name();
    return "Empty";
}

void ISFRenderWrapper::regenerateIDs() const {
    if (auto slot = nestedEffect()) slot->regenerateIDs();
    if (auto nested = nestedChain()) nested->regenerateIDs();
    if (auto object = payloadObject()) object->regenerateIDs();
}

bool operator==(const ISFRenderWrapper& a, const ISFRenderWrapper& b) {
    if (a.kind_ != b.kind_) return false;
    if (a.kind_ == ISFRenderWrapper::Kind::empty) return true;
    if (auto slot = a.nestedEffect()) return b.nestedEffect() && slot->id == b.nestedEffect()->id;
    if (auto nested = a.nestedChain()) return b.nestedChain() && nested->id == b.nestedChain()->id;
    auto left = a.payloadObject();
    auto right = b.payloadObject();
    // These kinds have no identifier of their own, whatever their stored form carries.
    if (!left || !right || a.kind_ == ISFRenderWrapper::Kind::feedback ||
        a.kind_ == ISFRenderWrapper::Kind::textureResizer)
        return left == right;
    auto leftId = left->id();
    auto rightId = right->id();
    if (leftId && rightId) return *leftId == *rightId;
    return left == right;
}

size_t ISFRenderWrapper::hashRenderer() const {
    switch (kind_) {
        case Kind::empty: return std::hash<std::string_view>()("empty");
        case Kind::textureResizer: return std::hash<std::string_view>()("resize");
        default: break;
    }
    if (auto slot = nestedEffect()) return std::hash<UUID>()(slot->id);
    if (auto nested = nestedChain()) return std::hash<UUID>()(nested->id);
    auto object = payloadObject();
    if (object && kind_ != Kind::feedback)
        if (auto id = object->id()) return std::hash<UUID>()(*id);
    return std::hash<const void*>()(object.get());
}

ISFRenderWrapper ISFRenderWrapper::decode(const Decoder& decoder) {
    KeyedDecodingContainer container = decoder.container();
    std::optional<Kind> found;
    int kindKeys = 0;
    for (const std::string& key : container.allKeys()) {
        if (auto kind = kindFromName(key)) {
            found = kind;
            ++kindKeys;
        }
    }
    if (kindKeys != 1)
        throw DecodingError::typeMismatch("ISFRenderWrapper", container, "Invalid number of keys found, expected one.");
    Kind kind = *found;
    std::string_view key = kindName(kind);
    KeyedDecodingContainer value = container.nestedContainer(key);
    switch (kind) {
        case Kind::empty: return ISFRenderWrapper();
        case Kind::effect: {
            // A slot in a slot counts against the same nesting limit as a chain in a slot.
            ChainDecodeDepth depth;
            if (depth.tooDeep())
                throw DecodingError::typeMismatch("ISFRenderWrapper", container, "Nested effect slots are too deep");
            return effect(value.decode<std::shared_ptr<VideoEffect>>("_0"));
        }
        case Kind::chain: return chain(value.decode<std::shared_ptr<Chain>>("_0"));
        default: break;
    }
    Decoder payloadDecoder = value.decoderForKey("_0");
    if (auto reader = RendererPayloadRegistry::reader(key)) {
        auto object = reader(payloadDecoder);
        if (!object) throw DecodingError::dataCorrupted(payloadDecoder, "No renderer was read");
        return ISFRenderWrapper(kind, std::move(object));
    }
    return ISFRenderWrapper(kind,
                            std::make_shared<StoredRendererPayload>(kind, OpaqueStoredForm::decode(payloadDecoder)));
}

void ISFRenderWrapper::encode(Encoder& encoder) const {
    KeyedEncodingContainer container = encoder.container();
    KeyedEncodingContainer value = container.nestedContainer(kindName(kind_));
    if (auto slot = nestedEffect()) {
        value.encode("_0", *slot);
    } else if (auto nested = nestedChain()) {
        value.encode("_0", *nested);
    } else if (auto object = payloadObject()) {
        Encoder payloadEncoder = value.encoderForKey("_0");
        object->encode(payloadEncoder);
    }
}

}  // namespace quillora
