#include "model/modulation/ParameterMappingUndo.h"

#include "model/global/AnalyticsManager.h"
#include "model/parameters/MappableParameter.h"
#include "platform/undo/UndoManager.h"

namespace quillora {

void setMappingWithUndo(const std::shared_ptr<MappableParameter>& value, std::optional<ParameterSourceData> map,
                        UndoManager* undoManager) {
    std::optional<ParameterSourceData> old = value->map();
    if (undoManager) {
        UndoManager::registerUndoAction(
            map ? "Set Parameter Mapping" : "Clear Parameter Mapping",
            [value, old, undoManager] { setMappingWithUndo(value, old, undoManager); }, undoManager, value.get());
    }
    value->setMap(map);
    if (map)
        AnalyticsManager::shared().track(AnalyticsEvent::parameterMapped(std::string(rawValue(map->source)), !old));
    else if (old)
        AnalyticsManager::shared().track(AnalyticsEvent::parameterUnmapped(std::string(rawValue(old->source))));
}

}  // namespace quillora
