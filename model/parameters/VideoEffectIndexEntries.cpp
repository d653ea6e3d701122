#include "model/parameters/VideoEffectIndexEntries.h"

#include "model/chain/Chain.h"
#include "model/parameters/ChainIndexEntries.h"
#include "model/parameters/Parameter.h"
#include "model/parameters/RendererIndexSource.h"
#include "model/track/ISFMixer.h"
#include "model/track/RendererPayload.h"
#include "model/track/VideoEffect.h"

namespace quillora {
namespace {

constexpr std::string_view arrow = ParameterIndexEntry::separator;

void appendFloat(std::vector<ParameterIndexEntry>& list, const std::shared_ptr<FloatValue>& value,
                 const std::string& slot, std::string_view label) {
    if (value) list.push_back(ParameterIndexEntry::initFloat(value, slot + std::string(label)));
}

void appendBool(std::vector<ParameterIndexEntry>& list, const std::shared_ptr<BoolValue>& value,
                const std::string& slot, std::string_view label) {
    if (value) list.push_back(ParameterIndexEntry::initBool(value, slot + std::string(label)));
}

void appendPlaylist(std::vector<ParameterIndexEntry>& list, const VideoEffectIndexEntries::Playlist& playlist,
                    const std::string& slot) {
    appendBool(list, playlist.nextTrigger, slot, " \u2192 Next");
    appendBool(list, playlist.prevTrigger, slot, " \u2192 Prev");
    appendBool(list, playlist.randomTrigger, slot, " \u2192 Random");
    for (size_t i = 0; i < playlist.sourceTriggers.size(); ++i)
        appendBool(list, playlist.sourceTriggers[i], slot, " \u2192 Source " + std::to_string(i + 1));
}

void appendSceneEntries(std::vector<ParameterIndexEntry>& list,
                        const std::vector<std::shared_ptr<Parameter>>& parameters, const std::string& slot) {
    for (const auto& parameter : parameters) {
        if (!parameter) continue;
        std::string path = slot + std::string(arrow) + parameter->name;
        switch (parameter->value.kind()) {
            case ParameterValue::Kind::float_:
                list.push_back(ParameterIndexEntry::initFloat(parameter->value.shared<FloatValue>(), std::move(path)));
                break;
            case ParameterValue::Kind::bool_:
                list.push_back(ParameterIndexEntry::initBool(parameter->value.shared<BoolValue>(), std::move(path)));
                break;
            case ParameterValue::Kind::select:
                list.push_back(ParameterIndexEntry::initSelect(parameter->value.shared<SelectValue>(), std::move(path)));
                break;
            default: break;
        }
    }
}

std::vector<std::shared_ptr<Parameter>> sceneParametersOf(const ISFRenderWrapper& renderer, int depth) {
    if (depth > ChainIndexEntries::maximumDepth) return {};
    if (renderer.kind() == ISFRenderWrapper::Kind::effect) {
        auto nested = renderer.nestedEffect();
        return nested ? sceneParametersOf(nested->renderer.get(), depth + 1)
                      : std::vector<std::shared_ptr<Parameter>>{};
    }
    auto* source = dynamic_cast<const RendererIndexSource*>(renderer.payloadObject().get());
    return source ? source->indexSceneParameters() : std::vector<std::shared_ptr<Parameter>>{};
}

}  // namespace

std::vector<ParameterIndexEntry> VideoEffectIndexEntries::slotEntries(const Slot& slot, const std::string& prefix) {
    std::vector<ParameterIndexEntry> list;
    appendTo(list, slot, prefix);
    return list;
}

void VideoEffectIndexEntries::appendTo(std::vector<ParameterIndexEntry>& list, const Slot& slot,
                                       const std::string& prefix) {
    std::string s = prefix.empty() ? slot.name : prefix + std::string(arrow) + slot.name;
    appendSceneEntries(list, slot.sceneParameters, s);
    std::visit(
        [&](const auto& renderer) {
            using R = std::decay_t<decltype(renderer)>;
            if constexpr (std::is_same_v<R, NativeEffect>) {
                appendEntries(list, nativeEffectEntries(renderer, s));
            } else if constexpr (std::is_same_v<R, Gif>) {
                appendFloat(list, renderer.speed, s, " \u2192 Speed");
                appendFloat(list, renderer.time, s, " \u2192 Time");
                appendPlaylist(list, renderer.gifValue, s);
            } else if constexpr (std::is_same_v<R, Video>) {
                appendFloat(list, renderer.progressParameter, s, " \u2192 Progress");
                appendFloat(list, renderer.progressOffsetParameter, s, " \u2192 Progress Offset");
                appendFloat(list, renderer.clipStartParameter, s, " \u2192 Clip Start");
                appendFloat(list, renderer.clipLengthParameter, s, " \u2192 Clip Length");
                appendFloat(list, renderer.speedParameter, s, " \u2192 Speed");
                appendBool(list, renderer.videoValue.playTrigger, s, " \u2192 Play");
                appendPlaylist(list, renderer.videoValue, s);
            } else if constexpr (std::is_same_v<R, Image>) {
                appendPlaylist(list, renderer.imageValue, s);
            } else if constexpr (std::is_same_v<R, Text>) {
                appendPlaylist(list, renderer.textValue, s);
            } else if constexpr (std::is_same_v<R, Feedback>) {
                appendFloat(list, renderer.dryWet, s, " \u2192 Dry/Wet");
            } else if constexpr (std::is_same_v<R, Metal3DIndexEntries::Renderer>) {
                appendEntries(list, Metal3DIndexEntries::rendererEntries(renderer, s));
            } else if constexpr (std::is_same_v<R, SDFIndexEntries::Renderer>) {
                appendEntries(list, SDFIndexEntries::rendererEntries(renderer, s));
            } else if constexpr (std::is_same_v<R, std::shared_ptr<Chain>>) {
                if (renderer) ChainIndexEntries::appendTo(list, *renderer, s);
            }
        },
        slot.renderer);
    appendFloat(list, slot.mixerDryWet, s, " \u2192 Dry/Wet");
    appendBool(list, slot.mixerBlackOut, s, " \u2192 Black Out");
}

std::vector<ParameterIndexEntry> VideoEffectIndexEntries::entries(const VideoEffect& slot, const std::string& prefix) {
    return slotEntries(slotFields(slot), prefix);
}

void VideoEffectIndexEntries::appendTo(std::vector<ParameterIndexEntry>& list, const VideoEffect& slot,
                                       const std::string& prefix) {
    appendTo(list, slotFields(slot), prefix);
}

VideoEffectIndexEntries::Slot VideoEffectIndexEntries::slotFields(const VideoEffect& slot) {
    Slot fields;
    fields.name = slot.name();
    const ISFRenderWrapper& renderer = slot.renderer.get();
    fields.sceneParameters = sceneParametersOf(renderer, 0);
    if (const auto& mixer = slot.mixer()) {
        fields.mixerDryWet = mixer->dryWet();
        fields.mixerBlackOut = mixer->blackOut();
    }
    switch (renderer.kind()) {
        case ISFRenderWrapper::Kind::chain: fields.renderer = renderer.nestedChain(); break;
        case ISFRenderWrapper::Kind::effect: break;
        default:
            if (auto* source = dynamic_cast<const RendererIndexSource*>(renderer.payloadObject().get()))
                fields.renderer = source->indexRenderer();
            break;
    }
    return fields;
}

std::vector<std::shared_ptr<Parameter>> VideoEffectIndexEntries::sceneParameters(const ISFRenderWrapper& renderer) {
    return sceneParametersOf(renderer, 0);
}

std::vector<ParameterIndexEntry> VideoEffectIndexEntries::nativeEffectEntries(const NativeEffect& effect,
                                                                              const std::string& prefix) {
    std::vector<ParameterIndexEntry> list;
    for (const auto& parameter : effect.parameters)
        if (parameter) appendEntries(list, parameter->parameterIndexEntries(prefix, effect.isPlugin));
    return list;
}

}  // namespace quillora
