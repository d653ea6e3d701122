#pragma once

#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "model/parameters/Metal3DIndexEntries.h"
#include "model/parameters/ParameterIndexEntry.h"
#include "model/parameters/SDFIndexEntries.h"

namespace quillora {

class Chain;
class ISFRenderWrapper;
class Parameter;
class VideoEffect;

// The index entries of one effect slot, whatever it renders: the parameters of its shader
// scene, a native effect's parameters, the controls of its renderer (media playlists, the
// feedback mix, 3-D and signed-distance generators, a nested chain) and last its blend stage.
// The fields name what the list reads; a slot's renderer supplies its part through
// RendererIndexSource.
class VideoEffectIndexEntries {
public:
    // A media playlist's triggers; playTrigger only for videos.
    struct Playlist {
        std::shared_ptr<BoolValue> playTrigger, nextTrigger, prevTrigger, randomTrigger;
        std::vector<std::shared_ptr<BoolValue>> sourceTriggers;
    };
    struct Gif {
        std::shared_ptr<FloatValue> speed, time;
        Playlist gifValue;
    };
    struct Video {
        std::shared_ptr<FloatValue> progressParameter, progressOffsetParameter, clipStartParameter, clipLengthParameter,
            speedParameter;
        Playlist videoValue;
    };
    struct Image {
        Playlist imageValue;
    };
    struct Text {
        Playlist textValue;
    };
    struct Feedback {
        std::shared_ptr<FloatValue> dryWet;
    };
    // A native GPU effect's published parameters; a plug-in effect's colours and points are
    // listed component by component.
    struct NativeEffect {
        std::vector<std::shared_ptr<Parameter>> parameters;
        bool isPlugin = false;
    };
    using Renderer = std::variant<std::monostate, Gif, Video, Image, Text, Feedback, Metal3DIndexEntries::Renderer,
                                  SDFIndexEntries::Renderer, NativeEffect, std::shared_ptr<Chain>>;

    struct Slot {
        std::string name;
        std::vector<std::shared_ptr<Parameter>> sceneParameters;
        Renderer renderer;
        // The blend stage: the slot mixer's dry/wet and black-out; a record without them lists none.
        std::shared_ptr<FloatValue> mixerDryWet;
        std::shared_ptr<BoolValue> mixerBlackOut;
    };

    // Under S, the slot's name (or prefix → name): scene parameters (float, bool, select;
    // hidden ones too), the native effect, the renderer's own entries, then " → Dry/Wet" and
    // " → Black Out" of the blend stage.
    static std::vector<ParameterIndexEntry> slotEntries(const Slot& slot, const std::string& prefix);
    static std::vector<ParameterIndexEntry> entries(const VideoEffect& slot, const std::string& prefix);
    // The same entries appended to a list being built: a walk fills one list, level by level.
    static void appendTo(std::vector<ParameterIndexEntry>& list, const Slot& slot, const std::string& prefix);
    static void appendTo(std::vector<ParameterIndexEntry>& list, const VideoEffect& slot, const std::string& prefix);
    // What the list reads of a slot as it stands.
    static Slot slotFields(const VideoEffect& slot);
    // The parameters of the shader scene a renderer shows (a nested slot's scene for `effect`).
    static std::vector<std::shared_ptr<Parameter>> sceneParameters(const ISFRenderWrapper& renderer);
    // A media select value's triggers as the list reads them (its play trigger when it has one).
    template <class PlaylistValue>
    static Playlist playlistOf(const PlaylistValue& value) {
        Playlist playlist{nullptr, value.nextTrigger(), value.prevTrigger(), value.randomTrigger(), {}};
        if constexpr (requires { value.playTrigger(); }) playlist.playTrigger = value.playTrigger();
        for (const auto& source : value.sources())
            if (source) playlist.sourceTriggers.push_back(source->trigger());
        return playlist;
    }
    // The entries of a native effect's parameters under the prefix, in the renderer's order.
    static std::vector<ParameterIndexEntry> nativeEffectEntries(const NativeEffect& effect, const std::string& prefix);
};

}  // namespace quillora
