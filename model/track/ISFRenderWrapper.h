#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "platform/coding/CodingFwd.h"

namespace quillora {

class Chain;
class RendererPayload;
class VideoEffect;

// What an effect slot renders: one of a closed set of kinds, each but `empty` holding its
// payload object. A value is a small handle: copying it copies the reference.
//
// A nested slot (`effect`) and a nested chain (`chain`) are model objects; every other kind
// holds a RendererPayload, read through the registry of its kind or kept as its stored form.
class ISFRenderWrapper {
public:
    enum class Kind : uint8_t {
        effect,
        gif,
        externalVideo,
        isf,
        image,
        feedback,
        text,
        mask,
        textureSampler,
        textureResizer,
        scn3d,
        sdf,
        gpuEffect,
        camera,
        syphon,
        ndi,
        chain,
        capturer,
        empty,
    };
    static constexpr size_t kindCount = 19;

    static std::string_view kindName(Kind kind);
    static std::optional<Kind> kindFromName(std::string_view name);

    // `empty`.
    ISFRenderWrapper();
    static ISFRenderWrapper effect(std::shared_ptr<VideoEffect> slot);
    static ISFRenderWrapper chain(std::shared_ptr<Chain> chain);
    // Any kind other than `effect`, `chain` and `empty`.
    static ISFRenderWrapper payload(Kind kind, std::shared_ptr<RendererPayload> payload);

    Kind kind() const { return kind_; }
    bool isEmpty() const { return kind_ == Kind::empty; }
    // A camera, Syphon or NDI input.
    bool isLiveInput() const;
    // The held object of the matching kind, or null.
    std::shared_ptr<VideoEffect> nestedEffect() const;
    std::shared_ptr<Chain> nestedChain() const;
    std::shared_ptr<RendererPayload> payloadObject() const;

    // The display name of a slot showing this renderer.
    std::string name() const;

    // Fresh identifiers for the values the renderer owns; nested slots and chains renew
    // everything inside them, so that a copy shares no identifier with its source.
    void regenerateIDs() const;

    // Kinds differ: never equal. Nested slots, chains and payloads with an identifier compare
    // identifiers; payloads without one compare identity; `empty` always equals `empty`.
    friend bool operator==(const ISFRenderWrapper& a, const ISFRenderWrapper& b);
    size_t hashRenderer() const;

    // One key, the kind name, holding {"_0": payload} ({} for `empty`). Reading a value with
    // zero or several kind keys fails with "Invalid number of keys found, expected one.".
    static ISFRenderWrapper decode(const Decoder& decoder);
    void encode(Encoder& encoder) const;

private:
    using Held = std::variant<std::monostate, std::shared_ptr<VideoEffect>, std::shared_ptr<Chain>,
                              std::shared_ptr<RendererPayload>>;
    ISFRenderWrapper(Kind kind, Held held) : kind_(kind), held_(std::move(held)) {}

    Kind kind_;
    Held held_;
};

template <>
struct Coding<ISFRenderWrapper> {
    static std::string typeName() { return "ISFRenderWrapper"; }
    static ISFRenderWrapper decode(const Decoder& decoder) { return ISFRenderWrapper::decode(decoder); }
    static void encode(Encoder& encoder, const ISFRenderWrapper& value) { value.encode(encoder); }
};

}  // namespace quillora

template <>
struct std::hash<quillora::ISFRenderWrapper> {
    size_t operator()(const quillora::ISFRenderWrapper& value) const noexcept { return value.hashRenderer(); }
};
