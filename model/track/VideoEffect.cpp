#include "model/track/VideoEffect.h"


#include <nlohmann/json.hpp>

#include "model/chain/Chain.h"
#include "model/chain/ChainWalkStep.h"
#include "model/chain/VisitedChains.h"
#include "model/global/RenderMutex.h"
#include "model/parameters/Parameter.h"
#include "model/parameters/ParameterIndexEntry.h"
#include "model/parameters/ParameterSource.h"
#include "model/parameters/ParameterSourceData.h"
#include "model/parameters/RendererIndexSource.h"
#include "model/parameters/VideoEffectIndexEntries.h"
#include "model/track/ISFMixer.h"
#include "model/track/RendererPayload.h"
#include "model/values/BoolValue.h"
#include "model/values/FloatValue.h"
#include "platform/coding/Codable.h"
#include "platform/coding/JSONCoding.h"
#include "platform/coding/StoredLimits.h"
#include "platform/coding/StoredLists.h"
#include "platform/dispatch/MainQueue.h"
#include "platform/undo/UndoManager.h"

namespace quillora {

std::shared_ptr<VideoEffect> VideoEffect::create(ISFRenderWrapper renderer, EffectType renderType) {
    return std::make_shared<VideoEffect>(Token{}, std::move(renderer), renderType);
}

std::shared_ptr<VideoEffect> VideoEffect::createLayer(ISFRenderWrapper renderer) {
    return create(std::move(renderer), EffectType::layer);
}

std::shared_ptr<VideoEffect> VideoEffect::createEffect(ISFRenderWrapper renderer) {
    return create(std::move(renderer), EffectType::effect);
}

VideoEffect::VideoEffect(Token, ISFRenderWrapper initialRenderer, EffectType type)
    : renderer(initialRenderer, this),
      renderType(type),
      cachedRenderer_(std::move(initialRenderer)),
      mixer_(ISFMixer::create(type == EffectType::layer ? ISFMixer::BlendMode::max : ISFMixer::BlendMode::mix, true)) {
    installRenderCopies();
}

VideoEffect::~VideoEffect() = default;

template <class Write>
void VideoEffect::writeRenderSide(Write write) {
    renderMutexWrite([weak = weak_from_this(), write = std::move(write)]() mutable {
        auto self = weak.lock();
        if (!self) return;
        write(*self);
        // The slot must not be destroyed on the render side by this last reference.
        if (self.use_count() == 1) MainQueue::async([self = std::move(self)] {});
    });
}

void VideoEffect::installRenderCopies() {
    renderCopySubscriptions_.push_back(renderer.sink([this](const ISFRenderWrapper& value) {
        writeRenderSide([value](VideoEffect& self) {
            ISFRenderWrapper old = std::move(self.cachedRenderer_);
            self.cachedRenderer_ = value;
            MainQueue::async([old = std::move(old)] {});
        });
    }));
    renderCopySubscriptions_.push_back(timeSource.sink([this](TimeSource value) {
        writeRenderSide([value](VideoEffect& self) { self.cachedTimeSource_.store(value, std::memory_order_relaxed); });
    }));
    renderCopySubscriptions_.push_back(timeMultiplier.sink([this](TimeMultiplier value) {
        writeRenderSide(
            [value](VideoEffect& self) { self.cachedTimeMultiplier_.store(value, std::memory_order_relaxed); });
    }));
    renderCopySubscriptions_.push_back(isEnabled.sink([this](bool value) {
        writeRenderSide([value](VideoEffect& self) { self._renderIsEnabled.store(value, std::memory_order_relaxed); });
    }));
}

void VideoEffect::updateRenderValues(Track* track, Project* project, Chain* chain, const VisitedChains& visited) {
    mixer_->dryWet()->updateForFrame(track, project, chain);
    using Kind = ISFRenderWrapper::Kind;
    switch (cachedRenderer_.kind()) {
        case Kind::gif:
        case Kind::externalVideo:
        case Kind::image:
        case Kind::text:
        case Kind::isf:
        case Kind::gpuEffect:
        case Kind::capturer:
            if (const auto payload = cachedRenderer_.payloadObject()) payload->updateRenderValues(track, project, chain);
            break;
        case Kind::chain:
            // The embedded chain adds its own id to the path.
            if (const auto embedded = cachedRenderer_.nestedChain(); embedded && !visited.contains(embedded->id))
                embedded->updateParameters(track, project, visited);
            break;
        default: break;
    }
}

void VideoEffect::updateRenderValues(Track* track, Project* project, Chain* chain) {
    updateRenderValues(track, project, chain, VisitedChains());
}

std::string VideoEffect::name() const {
    const std::optional<std::string>& override = nameOverride.get();
    if (override && !override->empty()) return *override;
    ChainWalkStep<chainwalk::Name> step(id);
    if (!step) return "Empty";
    return renderer.get().name();
}

TrackType VideoEffect::suggestedTrackType() const {
    ISFRenderWrapper::Kind kind = renderer.get().kind();
    if (kind == ISFRenderWrapper::Kind::scn3d || kind == ISFRenderWrapper::Kind::sdf) return TrackType::threeD;
    // Without a shader category the render type decides.
    return renderType == EffectType::layer ? TrackType::layer : TrackType::effectBus;
}

std::vector<std::shared_ptr<MappableParameter>> VideoEffect::mappableParameters() const {
    ChainWalkStep<chainwalk::Parameters> step(id);
    if (!step) return {};
    const ISFRenderWrapper& current = renderer.get();
    if (auto slot = current.nestedEffect()) return slot->mappableParameters();
    if (auto object = current.payloadObject()) return object->mappableParameters();
    return {};
}

std::vector<std::shared_ptr<Parameter>> VideoEffect::parameters() const {
    const ISFRenderWrapper& current = runningRenderer();
    std::vector<std::shared_ptr<Parameter>> list = VideoEffectIndexEntries::sceneParameters(current);
    if (!list.empty() || current.kind() != ISFRenderWrapper::Kind::gpuEffect) return list;
    if (auto* source = dynamic_cast<const RendererIndexSource*>(current.payloadObject().get())) {
        VideoEffectIndexEntries::Renderer fields = source->indexRenderer();
        if (auto* native = std::get_if<VideoEffectIndexEntries::NativeEffect>(&fields)) return native->parameters;
    }
    return {};
}

void VideoEffect::setEnabled(bool state, UndoManager* undoManager) {
    if (state == isEnabled.get()) return;
    if (undoManager)
        UndoManager::registerUndoAction(
            state ? "Enable Effect" : "Disable Effect",
            [slot = shared_from_this(), state, undoManager] { slot->setEnabled(!state, undoManager); }, undoManager,
            this);
    isEnabled = state;
}

void VideoEffect::rename(std::optional<std::string> newOverride, UndoManager* undoManager) {
    if (newOverride == nameOverride.get()) return;
    if (undoManager)
        UndoManager::registerUndoAction(
            "Rename Effect",
            [slot = shared_from_this(), previous = nameOverride.get(), undoManager] {
                slot->rename(previous, undoManager);
            },
            undoManager, this);
    nameOverride = std::move(newOverride);
}

namespace {

void appendFlattened(std::vector<std::shared_ptr<VideoEffect>>& result,
                     const std::vector<std::shared_ptr<VideoEffect>>& slots) {
    for (const auto& slot : slots) {
        if (!slot) continue;
        result.push_back(slot);
        auto nested = slot->renderer.get().nestedChain();
        if (!nested) continue;
        ChainWalkStep<chainwalk::Lookup> step(nested->id);
        if (!step) continue;
        appendFlattened(result, nested->videoEffects.get());
        appendFlattened(result, nested->preFeedback.get());
        appendFlattened(result, nested->postFeedback.get());
    }
}

void clearMappingTo(FloatValue* value, ParameterSource source, int64_t channel) {
    if (!value) return;
    const std::optional<ParameterSourceData>& map = value->map();
    if (map && map->source == source && map->channel == channel) value->setMap(std::nullopt);
}

}  // namespace

std::vector<std::shared_ptr<VideoEffect>> VideoEffect::flattenedEffects(
    const std::vector<std::shared_ptr<VideoEffect>>& slots) {
    std::vector<std::shared_ptr<VideoEffect>> result;
    appendFlattened(result, slots);
    return result;
}

void VideoEffect::removeChainMacroMappings(int64_t channel) {
    removeMacroMappings(ParameterSource::chainMacro, channel);
}

void VideoEffect::removeTrackMacroMappings(int64_t channel) {
    removeMacroMappings(ParameterSource::trackMacro, channel);
}

void VideoEffect::removeMacroMappings(ParameterSource source, int64_t channel) {
    ChainWalkStep<chainwalk::Lookup> step(id);
    if (!step) return;
    const ISFRenderWrapper& current = renderer.get();
    for (const auto& parameter : VideoEffectIndexEntries::sceneParameters(current))
        if (parameter) clearMappingTo(parameter->value.get<FloatValue>(), source, channel);
    clearMappingTo(mixer_->dryWet().get(), source, channel);
    // A nested slot's own blend stage follows the deleted macro as well.
    if (auto slot = current.nestedEffect()) slot->removeMacroMappings(source, channel);
    auto nested = current.nestedChain();
    if (!nested) return;
    ChainWalkStep<chainwalk::Lookup> chainStep(nested->id);
    if (!chainStep) return;
    for (const Chain::EffectList* list :
         {&nested->videoEffects.get(), &nested->preFeedback.get(), &nested->postFeedback.get()})
        for (const auto& slot : *list)
            if (slot) slot->removeMacroMappings(source, channel);
}

std::string VideoEffect::pasteboardText() const { return encodeToBytes(*this); }

std::shared_ptr<VideoEffect> VideoEffect::fromPastedText(std::string_view text) {
    if (text.size() > limits::maximumPastedEffectBytes)
        throw DecodingError::dataCorrupted(DecodingError::Context{{}, "The pasted effect is too large", nullptr});
    return decodeFromBytes<std::shared_ptr<VideoEffect>>(text);
}

void VideoEffect::start() {
    ChainWalkStep<chainwalk::Start> step(id);
    if (!step) return;
    const ISFRenderWrapper& current = runningRenderer();
    switch (current.kind()) {
        case ISFRenderWrapper::Kind::externalVideo:
            MainQueue::async([object = current.payloadObject()] { object->start(); });
            break;
        case ISFRenderWrapper::Kind::camera:
        case ISFRenderWrapper::Kind::ndi: current.payloadObject()->start(); break;
        case ISFRenderWrapper::Kind::chain:
            if (auto nested = current.nestedChain()) nested->start();
            break;
        default: break;
    }
}

void VideoEffect::stop() {
    ChainWalkStep<chainwalk::Stop> step(id);
    if (!step) return;
    const ISFRenderWrapper& current = runningRenderer();
    switch (current.kind()) {
        case ISFRenderWrapper::Kind::externalVideo:
            MainQueue::async([object = current.payloadObject()] { object->stop(); });
            break;
        case ISFRenderWrapper::Kind::camera:
        case ISFRenderWrapper::Kind::ndi: current.payloadObject()->stop(); break;
        case ISFRenderWrapper::Kind::chain:
            if (auto nested = current.nestedChain()) nested->stop();
            break;
        default: break;
    }
}

const ISFRenderWrapper& VideoEffect::runningRenderer() const {
    // A chain starts and stops on the render side when a track switches to it: there only the
    // render copy may be read.
    return MainQueue::isMainThread() ? renderer.get() : cachedRenderer_;
}

void VideoEffect::tearDown() {
    ChainWalkStep<chainwalk::TearDown> step(id);
    if (!step) return;
    const ISFRenderWrapper& current = renderer.get();
    if (auto slot = current.nestedEffect()) slot->tearDown();
    if (auto nested = current.nestedChain()) nested->tearDown();
    if (auto object = current.payloadObject()) object->tearDown();
    mixer_->releaseGPUResources();
    renderer = ISFRenderWrapper();
}

void VideoEffect::releaseShaderScenes() {
    ChainWalkStep<chainwalk::ReleaseScenes> step(id);
    if (!step) return;
    const ISFRenderWrapper& current = renderer.get();
    if (auto slot = current.nestedEffect()) slot->releaseShaderScenes();
    if (auto nested = current.nestedChain()) nested->releaseShaderScenes();
    if (auto object = current.payloadObject()) object->releaseShaderScenes();
    mixer_->releaseGPUResources();
}

void VideoEffect::regenerateIDs() {
    ChainWalkStep<chainwalk::RegenerateIds> step(id);
    if (!step) return;
    mixer_->dryWet()->replaceId(UUID::random());
    mixer_->blackOut()->replaceId(UUID::random());
    mixer_->useSourceAlpha()->replaceId(UUID::random());
    renderer.get().regenerateIDs();
    for (const ParameterIndexEntry& entry : VideoEffectIndexEntries::entries(*this, ""))
        if (entry.reassignId) entry.reassignId();
    // Renewed last: the walk knows the slot on its path by the id it had.
    id = UUID::random();
}

std::shared_ptr<VideoEffect> VideoEffect::duplicate() const {
    try {
        nlohmann::json stored = encodeToJSON(*this);
        auto copy = decodeFromJSON<std::shared_ptr<VideoEffect>>(stored);
        copy->regenerateIDs();
        return copy;
    } catch (const DecodingError&) {
        return nullptr;
    } catch (const EncodingError&) {
        return nullptr;
    }
}

std::shared_ptr<VideoEffect> VideoEffect::decode(const Decoder& decoder) {
    KeyedDecodingContainer container = decoder.container();
    auto slotError = [&decoder] {
        return DecodingError::typeMismatch("VideoEffect", decoder, "Wrong type for Video Effect");
    };

    bool enabled;
    try {
        enabled = container.decode<bool>("is_enabled");
    } catch (const DecodingError&) {
        try {
            enabled = container.decode<std::shared_ptr<BoolValue>>("is_enabled")->isOn();
        } catch (const DecodingError&) {
            throw slotError();
        }
    }

    EffectType type = EffectType::effect;
    if (container.contains("render_type")) {
        try {
            type = container.decode<EffectType>("render_type");
        } catch (const DecodingError&) {
            throw slotError();
        }
    }

    std::shared_ptr<ISFMixer> mixer;
    if (container.contains("mixer")) mixer = container.decodeLeniently<std::shared_ptr<ISFMixer>>("mixer").value_or(nullptr);
    std::optional<TimeSource> timeSource = container.decodeLeniently<TimeSource>("time_source");
    std::optional<TimeMultiplier> timeMultiplier = container.decodeLeniently<TimeMultiplier>("time_multiplier");
    std::optional<UUID> id = container.decodeLeniently<UUID>("id");
    std::optional<bool> folded = container.decodeLeniently<bool>("is_folded");
    // Groups name parameters of the slot's shader: no more of them than it may have parameters.
    std::optional<std::vector<std::string>> groups;
    try {
        groups = decodeBoundedListIfPresent<std::string>(container, "expanded_parameter_groups",
                                                         limits::maximumShaderParameters);
    } catch (const DecodingError&) {
        groups = std::nullopt;
    }
    std::optional<OpaqueStoredForm> frozenMetadata = OpaqueStoredForm::decodeObjectLeniently(container, "frozen_metadata");
    std::optional<std::string> nameOverride = container.decodeLeniently<std::string>("name_override");
    std::optional<OpaqueStoredForm> inputSource = OpaqueStoredForm::decodeObjectLeniently(container, "input_source");

    ISFRenderWrapper storedRenderer;
    try {
        storedRenderer = container.decode<ISFRenderWrapper>("renderer");
    } catch (const DecodingError&) {
        throw slotError();
    }

    auto slot = create(std::move(storedRenderer), type);
    // Not yet visible to the render thread: the copies are set directly, without the posts.
    slot->renderCopySubscriptions_.clear();
    slot->isEnabled = enabled;
    slot->_renderIsEnabled.store(enabled, std::memory_order_relaxed);
    // Whatever the render type, a slot without a readable mixer blends with max.
    slot->mixer_ = mixer ? std::move(mixer) : ISFMixer::create(ISFMixer::BlendMode::max, true);
    if (timeSource) {
        slot->timeSource = *timeSource;
        slot->cachedTimeSource_.store(*timeSource, std::memory_order_relaxed);
    }
    if (timeMultiplier) {
        slot->timeMultiplier = *timeMultiplier;
        slot->cachedTimeMultiplier_.store(*timeMultiplier, std::memory_order_relaxed);
    }
    if (id) slot->id = *id;
    slot->isFolded = folded.value_or(false);
    if (groups) slot->expandedParameterGroups = std::set<std::string>(groups->begin(), groups->end());
    slot->frozenMetadata_ = std::move(frozenMetadata);
    slot->nameOverride = std::move(nameOverride);
    slot->inputSource_ = std::move(inputSource);
    slot->installRenderCopies();
    return slot;
}

void VideoEffect::encode(Encoder& encoder) const {
    ChainWalkStep<chainwalk::Encode> step(id);
    if (!step)
        throw EncodingError::invalidValue("VideoEffect", {encoder.codingPath(), "An effect slot that holds itself or "
                                                                                "nests too deep cannot be written"});
    KeyedEncodingContainer container = encoder.container();
    container.encode("render_type", renderType);
    container.encode("is_enabled", isEnabled.get());
    container.encode("renderer", renderer.get());
    container.encode("mixer", *mixer_);
    container.encode("time_source", timeSource.get());
    container.encode("time_multiplier", timeMultiplier.get());
    container.encode("is_folded", isFolded.get());
    if (!expandedParameterGroups->empty())
        container.encode("expanded_parameter_groups",
                         std::vector<std::string>(expandedParameterGroups->begin(), expandedParameterGroups->end()));
    container.encode("id", id);
    if (frozenMetadata_) container.encode("frozen_metadata", *frozenMetadata_);
    container.encodeIfPresent("name_override", nameOverride.get());
    if (inputSource_) container.encode("input_source", *inputSource_);
}

}  // namespace quillora
