#include "model/values/TextureValue.h"

#include <optional>

#include "model/chain/Chain.h"
#include "model/global/RenderMutex.h"
#include "model/project/Project.h"
#include "model/sources/CaptureDeviceList.h"
#include "model/track/Track.h"
#include "model/values/TextureTapRegistry.h"
#include "platform/coding/Codable.h"
#include "platform/coding/KeyedDecodingContainer.h"
#include "platform/coding/KeyedEncodingContainer.h"

namespace quillora {
namespace {

std::optional<std::string> trackName(Project* project, const UUID& trackId) {
    if (!project) return std::nullopt;
    for (const auto& track : project->tracks.get())
        if (track && track->id == trackId) return track->name.get();
    return std::nullopt;
}

std::optional<std::string> embeddedChainName(Project* project, const UUID& chainId) {
    if (!project) return std::nullopt;
    for (const auto& chain : project->embeddedChains.get())
        if (chain && chain->id == chainId) return chain->name.get();
    return std::nullopt;
}

std::string cameraDepthLabel(const std::string& deviceIdentifier) {
    for (const CaptureDeviceList::Device& device : CaptureDeviceList::videoDevices())
        if (device.uniqueID == deviceIdentifier) return "Depth: " + device.localizedName;
    return "Camera Depth";
}

}  // namespace

std::shared_ptr<TextureValue> TextureValue::create(TextureSource source) {
    auto value = std::make_shared<TextureValue>(Token{});
    // The new value is not shared yet: its render-side copy is written directly.
    value->runNewSelectionSteps(source, false);
    value->selectedSource_ = source;
    value->threadSource_ = std::move(source);
    return value;
}

TextureValue::TextureValue(Token) {}

TextureValue::~TextureValue() {
    if (selectedSource_.isTap()) TextureTapRegistry::shared().unsubscribeTap(selectedSource_.id());
}

void TextureValue::setSelectedSource(TextureSource source) {
    runNewSelectionSteps(source, true);
    objectWillChange.emit();
    selectedSource_ = std::move(source);
}

void TextureValue::runNewSelectionSteps(const TextureSource& newSource, bool postRenderCopy) {
    if (auto told = delegate.lock()) told->textureSourceWillChange(newSource);
    // Release before take, so reselecting the same tap makes the registry capture it afresh.
    if (selectedSource_.isTap()) TextureTapRegistry::shared().unsubscribeTap(selectedSource_.id());
    if (newSource.isTap()) TextureTapRegistry::shared().subscribeTap(newSource.id());
    if (!postRenderCopy) return;
    renderMutexWrite([weak = weak_from_this(), newSource] {
        if (auto self = weak.lock()) self->threadSource_ = newSource;
    });
}

std::string TextureValue::displayName(Project* project) const {
    const TextureSource& source = selectedSource_;
    switch (source.kind()) {
        case TextureSource::Kind::track: return trackName(project, source.id()).value_or("Missing Track");
        case TextureSource::Kind::fluidVolume:
            return trackName(project, source.id()).value_or("Missing Track") + " (3D Fluid)";
        case TextureSource::Kind::embeddedChain: {
            std::optional<std::string> name = embeddedChainName(project, source.id());
            return name ? "Offscreen: " + *name : "Offscreen (missing)";
        }
        case TextureSource::Kind::cameraDepth: return cameraDepthLabel(source.deviceIdentifier());
        case TextureSource::Kind::effectOutput:
            return project ? project->effectOutputLabel(source.id()) : "Effect (missing)";
        case TextureSource::Kind::chainOutput:
            return project ? project->chainOutputLabel(source.id()) : "Chain (missing)";
        case TextureSource::Kind::inputTexture: return "Input Texture";
        case TextureSource::Kind::projectionOutput: return "Projection Output";
        case TextureSource::Kind::projectionQuadMask: return "Projection Quad Mask";
    }
    return "Input Texture";
}

std::shared_ptr<TextureValue> TextureValue::decode(const Decoder& decoder) {
    KeyedDecodingContainer container = decoder.container();
    std::optional<TextureSource> source;
    try {
        source = container.decode<TextureSource>("selected_source");
    } catch (const DecodingError&) {
        throw DecodingError::typeMismatch("TextureValue", decoder, "Failed to decode TextureValue",
                                          std::current_exception());
    }
    return create(std::move(*source));
}

void TextureValue::encode(Encoder& encoder) const {
    KeyedEncodingContainer container = encoder.container();
    container.encode("selected_source", selectedSource_);
}

}  // namespace quillora
