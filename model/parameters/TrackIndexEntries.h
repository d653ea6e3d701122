#pragma once

#include <memory>
#include <string>
#include <vector>

#include "model/parameters/IndexRows.h"
#include "model/parameters/ParameterIndexEntry.h"

namespace quillora {

class Chain;
class Track;
class VideoEffect;

// The index entries of a track: fourteen track-level controls, its macros, each chain under
// " → Chain " + its position, then the track-level slots under " → Master FX" and
// " → Master Pre-FX". The fields name what the list reads of a track.
class TrackIndexEntries {
public:
    struct Macro {
        std::string name;
        std::shared_ptr<FloatValue> value;
    };
    struct Fields {
        std::string name;
        std::shared_ptr<FloatValue> fader;
        std::shared_ptr<BoolValue> crossfadeEnabled, isPreFXEnabled, isPostFXEnabled, nextTrigger, prevTrigger,
            randomTrigger, ejectTrigger, isMuted, isSoloed, cueTrigger;
        std::shared_ptr<FloatValue> chainSelect, crossfadeDurationInput;
        // The dry/wet of the track's feedback stage.
        std::shared_ptr<FloatValue> feedbackDryWet;
        std::vector<Macro> macros;
        std::vector<std::shared_ptr<Chain>> modules;
        std::vector<std::shared_ptr<VideoEffect>> lockedEffects;
        std::vector<std::shared_ptr<VideoEffect>> lockedPreEffects;
    };

    // The track prefix is the name under the empty prefix, else prefix → name.
    static std::vector<ParameterIndexEntry> entries(const Fields& track, const std::string& prefix);
    static std::vector<ParameterIndexEntry> entries(const Track& track, const std::string& prefix);
    // The same entries appended to a list being built: a walk fills one list, level by level.
    static void appendTo(std::vector<ParameterIndexEntry>& list, const Fields& track, const std::string& prefix);
    // What the list reads of a track as it stands.
    static Fields fieldsOf(const Track& track);

    // The labelled members of the fixed lists, in list order.
    static IndexLayout<Fields> fieldsLayout();
};

}  // namespace quillora
