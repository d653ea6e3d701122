#include "model/global/AnalyticsEvent.h"

namespace quillora {

std::string AnalyticsEvent::displayName() const {
    static constexpr const char* names[] = {"Effect Added",     "Parameter Mapped", "Parameter Unmapped",
                                            "Chain Created",    "Chain Duplicated", "Chain Deleted",
                                            "Chain Switched",   "Setting Changed",  "Syphon Output Toggled",
                                            "Performance Session Started",       "Performance Session Ended",
                                            "Activation Milestone Reached"};
    return names[value.index()];
}

AnalyticsProperties AnalyticsEvent::properties() const {
    if (auto* added = std::get_if<EffectAdded>(&value))
        return {{"effect_name", added->effectName}, {"effect_type", added->type}};
    if (auto* mapped = std::get_if<ParameterMapped>(&value))
        return {{"source", mapped->source}, {"is_first_time", mapped->isFirstTime}};
    if (auto* unmapped = std::get_if<ParameterUnmapped>(&value)) return {{"source", unmapped->source}};
    if (auto* duplicated = std::get_if<ChainDuplicated>(&value)) return {{"track_type", duplicated->trackType}};
    if (auto* deleted = std::get_if<ChainDeleted>(&value)) return {{"track_type", deleted->trackType}};
    if (auto* switched = std::get_if<ChainSwitched>(&value)) return {{"track_type", switched->trackType}};
    if (auto* changed = std::get_if<SettingChanged>(&value))
        return {{"setting_name", changed->setting}, {"new_value", changed->value}};
    if (auto* toggled = std::get_if<SyphonOutputToggled>(&value)) return {{"enabled", toggled->enabled}};
    if (auto* ended = std::get_if<PerformanceSessionEnded>(&value)) return {{"duration_seconds", ended->durationSeconds}};
    if (auto* reached = std::get_if<ActivationMilestoneReached>(&value)) return {{"milestone", reached->milestone}};
    return {};
}

}  // namespace quillora
