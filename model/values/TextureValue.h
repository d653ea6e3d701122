#pragma once

#include <memory>
#include <string>

#include "model/values/TextureSource.h"
#include "model/values/TextureValueDelegate.h"
#include "platform/coding/CodingFwd.h"
#include "platform/observe/ObservableObject.h"
#include "platform/uuid/UUID.h"

namespace quillora {

class Project;

// The value of a texture input: which image a shader input, a native effect or a point-cloud
// object samples (the chain's input, a track, an offscreen chain, a camera's depth, a tapped
// effect or chain output, the projection surface).
//
// How the work is split between the layers: this value, its selection and its stored form live
// in the model; turning the render-side selection into a GPU texture needs the texture
// registry, which belongs to the render engine, so the engine does it
// (render/values/TextureSourceResolver). The one registry call the model makes, keeping a
// tapped output captured while it is selected, goes through TextureTapRegistry, which the engine
// attaches to the registry.
//
// Thread rules: selectedSource, the delegate notice, the tap subscription and displayName on
// the main thread; threadSource follows selectedSource through the render-side write rule and is
// read only inside the render pass.
class TextureValue : public ObservableObject, public std::enable_shared_from_this<TextureValue> {
    struct Token {};

public:
    using TextureSource = quillora::TextureSource;

    static std::shared_ptr<TextureValue> create(TextureSource source = TextureSource::inputTexture());
    explicit TextureValue(Token);
    // Releases the tap subscription of a selected effect or chain output.
    ~TextureValue() override;
    TextureValue(const TextureValue&) = delete;
    TextureValue& operator=(const TextureValue&) = delete;

    const UUID& id() const { return id_; }
    // A copied parameter takes a fresh identifier.
    void replaceId(const UUID& id) { id_ = id; }
    friend bool operator==(const TextureValue& a, const TextureValue& b) { return a.id_ == b.id_; }

    // Told before a new selection is stored; set by the owner.
    std::weak_ptr<TextureValueDelegate> delegate;

    // Main thread. Setting tells the delegate, moves the tap subscription from the old source
    // to the new one (release first, also for the same tap), posts the render-side copy, then
    // stores and announces.
    const TextureSource& selectedSource() const { return selectedSource_; }
    void setSelectedSource(TextureSource source);

    // Render thread: the copy that resolution reads.
    const TextureSource& threadSource() const { return threadSource_; }

    // Main thread: the label of the selection for pickers and tools.
    std::string displayName(Project* project) const;

    // {"selected_source": source}; a missing or unreadable source is a "Failed to decode
    // TextureValue" type mismatch.
    static std::shared_ptr<TextureValue> decode(const Decoder& decoder);
    void encode(Encoder& encoder) const;

private:
    void runNewSelectionSteps(const TextureSource& newSource, bool postRenderCopy);

    UUID id_ = UUID::random();
    TextureSource selectedSource_ = TextureSource::inputTexture();
    TextureSource threadSource_ = TextureSource::inputTexture();
};

template <>
struct Coding<TextureValue> {
    static std::string typeName() { return "TextureValue"; }
    static std::shared_ptr<TextureValue> decode(const Decoder& decoder) { return TextureValue::decode(decoder); }
    static void encode(Encoder& encoder, const TextureValue& value) { value.encode(encoder); }
};

}  // namespace quillora

template <>
struct std::hash<quillora::TextureValue> {
    size_t operator()(const quillora::TextureValue& value) const noexcept {
        return std::hash<quillora::UUID>()(value.id());
    }
};
