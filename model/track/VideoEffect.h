#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "model/modulation/TimeMultiplier.h"
#include "model/modulation/TimeSource.h"
#include "model/track/EffectType.h"
#include "model/track/ISFRenderWrapper.h"
#include "model/track/OpaqueStoredForm.h"
#include "model/track/TrackType.h"
#include "platform/coding/CodingFwd.h"
#include "platform/observe/ObservableObject.h"
#include "platform/observe/Published.h"
#include "platform/observe/Subscription.h"
#include "platform/uuid/UUID.h"

namespace quillora {

namespace gpu {
class ImageBuffer;
}

class Chain;
class ISFMixer;
class MappableParameter;
class Parameter;
class UndoManager;
enum class ParameterSource : uint8_t;
class Project;
class Track;
class VisitedChains;

// One effect slot of a chain: its renderer, its time source and multiplier for shader time,
// an on/off switch and the fold state of its card. Identity is the id alone.
//
// The interface writes the published members on the main thread; each of renderer, time
// source, time multiplier and switch reaches its render-side copy through the render-side
// write rule, and the render thread reads only the copies.
//
// The slot's blend stage is its mixer, made with the slot and kept for its life. The texture
// input and the frozen metadata are kept as their stored forms until their models are loaded here.
class VideoEffect : public ObservableObject, public std::enable_shared_from_this<VideoEffect> {
    struct Token {};

public:
    static std::shared_ptr<VideoEffect> create(ISFRenderWrapper renderer, EffectType renderType);
    static std::shared_ptr<VideoEffect> createLayer(ISFRenderWrapper renderer);
    static std::shared_ptr<VideoEffect> createEffect(ISFRenderWrapper renderer);
    VideoEffect(Token, ISFRenderWrapper renderer, EffectType renderType);
    ~VideoEffect() override;
    VideoEffect(const VideoEffect&) = delete;
    VideoEffect& operator=(const VideoEffect&) = delete;

    UUID id = UUID::random();
    friend bool operator==(const VideoEffect& a, const VideoEffect& b) { return a.id == b.id; }

    Published<ISFRenderWrapper> renderer;
    Published<std::optional<std::string>> nameOverride{std::nullopt, this};
    Published<bool> isFolded{false, this};
    Published<std::set<std::string>> expandedParameterGroups{{}, this};
    Published<TimeSource> timeSource{TimeSource::time, this};
    Published<TimeMultiplier> timeMultiplier{TimeMultiplier::x4, this};
    Published<bool> isEnabled{true, this};

    const EffectType renderType;
    // New slots blend with max (layer) or mix (effect), black-out on, dry/wet unmapped.
    const std::shared_ptr<ISFMixer>& mixer() const { return mixer_; }
    const std::optional<OpaqueStoredForm>& inputSource() const { return inputSource_; }
    const std::optional<OpaqueStoredForm>& frozenMetadata() const { return frozenMetadata_; }

    // Render side: read inside the frame or under the render mutex.
    const ISFRenderWrapper& cachedRenderer() const { return cachedRenderer_; }
    TimeSource cachedTimeSource() const { return cachedTimeSource_.load(std::memory_order_relaxed); }
    TimeMultiplier cachedTimeMultiplier() const { return cachedTimeMultiplier_.load(std::memory_order_relaxed); }
    bool renderIsEnabled() const { return _renderIsEnabled.load(std::memory_order_relaxed); }
    // Written by the slot's render on the render thread only: the renderer's last output before
    // the blend, and the last measured render time in milliseconds (while profiling).
    std::shared_ptr<gpu::ImageBuffer> isfBuffer;
    double lastRenderTime = 0;

    // Render thread, inside the frame, before the slot renders: the mixer's dry/wet, then the
    // renderer's per-frame values by kind (its payload's, or an embedded chain's parameters
    // when that chain is not on the visited path yet). Track and chain may be null.
    void updateRenderValues(Track* track, Project* project, Chain* chain, const VisitedChains& visited);
    // The same with nothing visited yet, for a slot outside a chain.
    void updateRenderValues(Track* track, Project* project, Chain* chain);

    // The override when present and not empty, else the renderer's name.
    std::string name() const;
    // The kind of track the slot implies when it is the first in a chain.
    TrackType suggestedTrackType() const;
    // The mappable values of the renderer (a nested slot's included).
    std::vector<std::shared_ptr<MappableParameter>> mappableParameters() const;
    // The parameters of the renderer's shader scene, else a native effect's own; on the main
    // thread from the published renderer, elsewhere from the render copy.
    std::vector<std::shared_ptr<Parameter>> parameters() const;

    // Main thread. Nothing happens (and no undo step is registered) when the value is unchanged;
    // undoing registers the redo.
    void setEnabled(bool state, UndoManager* undoManager);
    void rename(std::optional<std::string> newOverride, UndoManager* undoManager);

    // Each slot followed by the slots of the chain it embeds (main, pre- and post-feedback
    // lists), depth first. A chain met again on its own path is not entered twice.
    static std::vector<std::shared_ptr<VideoEffect>> flattenedEffects(
        const std::vector<std::shared_ptr<VideoEffect>>& slots);

    // When a macro is deleted: clears the mappings to that macro channel on the renderer's
    // shader float parameters and the mixer's dry/wet, in nested slots and embedded chains at
    // any depth too.
    void removeChainMacroMappings(int64_t channel);
    void removeTrackMacroMappings(int64_t channel);

    // The drag and pasteboard form: the stored form as JSON text.
    std::string pasteboardText() const;
    // A slot read from pasted or downloaded text. Text over limits::maximumPastedEffectBytes is
    // refused before it is parsed; nesting is bounded as in any stored slot. Throws DecodingError.
    static std::shared_ptr<VideoEffect> fromPastedText(std::string_view text);

    // Wakes and puts to sleep the live input: a video on the main queue, a camera, an NDI
    // receiver, a nested chain.
    void start();
    void stop();
    // Releases the GPU resources (the mixer's blend scenes included) and leaves the slot
    // holding `empty`.
    void tearDown();
    // Drops compiled shader scenes and the mixer's blend scenes; they are built again on use.
    void releaseShaderScenes();
    // Fresh identifiers for the slot and everything its renderer owns; run after a copy.
    void regenerateIDs();
    // An encode-and-decode copy with fresh identifiers; none when either step fails.
    std::shared_ptr<VideoEffect> duplicate() const;

    // A failing read is one "Wrong type for Video Effect" type mismatch; optional keys that
    // cannot be read take their defaults.
    static std::shared_ptr<VideoEffect> decode(const Decoder& decoder);
    void encode(Encoder& encoder) const;

private:
    void installRenderCopies();
    void removeMacroMappings(ParameterSource source, int64_t channel);
    template <class Write>
    void writeRenderSide(Write write);

    ISFRenderWrapper cachedRenderer_;
    // The renderer as the calling thread may read it: published on the main thread, else the
    // render copy.
    const ISFRenderWrapper& runningRenderer() const;
    std::atomic<TimeSource> cachedTimeSource_{TimeSource::time};
    std::atomic<TimeMultiplier> cachedTimeMultiplier_{TimeMultiplier::x4};
    std::atomic<bool> _renderIsEnabled{true};
    std::shared_ptr<ISFMixer> mixer_;
    std::optional<OpaqueStoredForm> inputSource_;
    std::optional<OpaqueStoredForm> frozenMetadata_;
    std::vector<Subscription> renderCopySubscriptions_;
};

template <>
struct Coding<VideoEffect> {
    static std::string typeName() { return "VideoEffect"; }
    static std::shared_ptr<VideoEffect> decode(const Decoder& decoder) { return VideoEffect::decode(decoder); }
    static void encode(Encoder& encoder, const VideoEffect& slot) { slot.encode(encoder); }
};

}  // namespace quillora

template <>
struct std::hash<quillora::VideoEffect> {
    size_t operator()(const quillora::VideoEffect& slot) const noexcept { return std::hash<quillora::UUID>()(slot.id); }
};
