#include "model/global/AnalyticsEvent.h"

namespace quillora {

std::string AnalyticsEvent::displayName() const {
    static constexpr const char* names[] = {"Effect Added",     "Parameter Mapped", "Parameter Unmapped",
                                            "Chain Created",    "Chain Duplicated", "Chain Deleted",
                                            "Chain Switched"};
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
    return {};
}

}  // namespace quillora
