#include "model/global/AnalyticsEvent.h"

namespace quillora {

std::string AnalyticsEvent::displayName() const {
    static constexpr const char* names[] = {"Effect Added", "Parameter Mapped", "Parameter Unmapped"};
    return names[value.index()];
}

AnalyticsProperties AnalyticsEvent::properties() const {
    if (auto* added = std::get_if<EffectAdded>(&value))
        return {{"effect_name", added->effectName}, {"effect_type", added->type}};
    if (auto* mapped = std::get_if<ParameterMapped>(&value))
        return {{"source", mapped->source}, {"is_first_time", mapped->isFirstTime}};
    const auto& unmapped = std::get<ParameterUnmapped>(value);
    return {{"source", unmapped.source}};
}

}  // namespace quillora
