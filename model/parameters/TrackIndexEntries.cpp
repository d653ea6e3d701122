#include "model/parameters/TrackIndexEntries.h"

#include "model/chain/Chain.h"
#include "model/modulation/TrackMacro.h"
#include "model/parameters/ChainIndexEntries.h"
#include "model/parameters/IndexRows.h"
#include "model/parameters/VideoEffectIndexEntries.h"
#include "model/track/ISFFeedback.h"
#include "model/track/Track.h"
#include "model/track/VideoEffect.h"

namespace quillora {
namespace {

using F = TrackIndexEntries::Fields;

constexpr IndexRow<F> headRows[] = {
    IndexRow<F>::number(" \u2192 Fader", &F::fader),
    IndexRow<F>::flag(" \u2192 Crossfade", &F::crossfadeEnabled),
    IndexRow<F>::flag(" \u2192 Pre-FX", &F::isPreFXEnabled),
    IndexRow<F>::flag(" \u2192 Post-FX", &F::isPostFXEnabled),
    IndexRow<F>::flag(" \u2192 Next", &F::nextTrigger),
    IndexRow<F>::flag(" \u2192 Prev", &F::prevTrigger),
    IndexRow<F>::flag(" \u2192 Random", &F::randomTrigger),
    IndexRow<F>::flag(" \u2192 Eject", &F::ejectTrigger),
    IndexRow<F>::flag(" \u2192 Mute", &F::isMuted),
    IndexRow<F>::flag(" \u2192 Solo", &F::isSoloed),
    IndexRow<F>::flag(" \u2192 Cue", &F::cueTrigger),
    IndexRow<F>::number(" \u2192 Chain Select", &F::chainSelect),
    IndexRow<F>::number(" \u2192 Fade Time", &F::crossfadeDurationInput),
    IndexRow<F>::number(" \u2192 Feedback", &F::feedbackDryWet),
};

}  // namespace

std::vector<ParameterIndexEntry> TrackIndexEntries::entries(const Fields& track, const std::string& prefix) {
    std::vector<ParameterIndexEntry> list;
    appendTo(list, track, prefix);
    return list;
}

void TrackIndexEntries::appendTo(std::vector<ParameterIndexEntry>& list, const Fields& track,
                                 const std::string& prefix) {
    std::string t = prefix.empty() ? track.name : prefix + std::string(ParameterIndexEntry::separator) + track.name;
    appendRows<F>(list, track, headRows, t);
    for (const Macro& macro : track.macros)
        if (macro.value)
            list.push_back(ParameterIndexEntry::initFloat(
                macro.value, t + std::string(ParameterIndexEntry::separator) + macro.name));
    for (size_t i = 0; i < track.modules.size(); ++i)
        if (track.modules[i])
            ChainIndexEntries::appendTo(list, *track.modules[i], numberedPath(t, " \u2192 Chain ", i + 1));
    for (const auto& slot : track.lockedEffects)
        if (slot) VideoEffectIndexEntries::appendTo(list, *slot, t + " \u2192 Master FX");
    for (const auto& slot : track.lockedPreEffects)
        if (slot) VideoEffectIndexEntries::appendTo(list, *slot, t + " \u2192 Master Pre-FX");
}

std::vector<ParameterIndexEntry> TrackIndexEntries::entries(const Track& track, const std::string& prefix) {
    return entries(fieldsOf(track), prefix);
}

TrackIndexEntries::Fields TrackIndexEntries::fieldsOf(const Track& track) {
    Fields fields;
    fields.name = track.name.get();
    fields.fader = track.fader();
    fields.crossfadeEnabled = track.crossfadeEnabled();
    fields.isPreFXEnabled = track.isPreFXEnabled();
    fields.isPostFXEnabled = track.isPostFXEnabled();
    fields.nextTrigger = track.nextTrigger();
    fields.prevTrigger = track.prevTrigger();
    fields.randomTrigger = track.randomTrigger();
    fields.ejectTrigger = track.ejectTrigger();
    fields.isMuted = track.isMuted();
    fields.isSoloed = track.isSoloed();
    fields.cueTrigger = track.cueTrigger();
    fields.chainSelect = track.chainSelect();
    fields.crossfadeDurationInput = track.crossfadeDurationInput();
    if (const auto& feedback = track.feedback()) fields.feedbackDryWet = feedback->dryWet();
    fields.macros.reserve(track.macros().size());
    for (const auto& macro : track.macros())
        if (macro) fields.macros.push_back(Macro{macro->name.get(), macro->value()});
    fields.modules = track.modules();
    fields.lockedEffects = track.lockedEffects();
    fields.lockedPreEffects = track.lockedPreEffects();
    return fields;
}

IndexLayout<TrackIndexEntries::Fields> TrackIndexEntries::fieldsLayout() { return {headRows, {}}; }

}  // namespace quillora
