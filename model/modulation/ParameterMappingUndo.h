#pragma once

#include <memory>
#include <optional>

namespace quillora {

class MappableParameter;
class UndoManager;
struct ParameterSourceData;

// Sets a mappable value's mapping record, registers the inverse as an undo step ("Set
// Parameter Mapping" or "Clear Parameter Mapping") whose undo registers the redo in turn, and
// reports the change to analytics. Main thread.
void setMappingWithUndo(const std::shared_ptr<MappableParameter>& value, std::optional<ParameterSourceData> map,
                        UndoManager* undoManager);

}  // namespace quillora
