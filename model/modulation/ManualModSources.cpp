#include "model/modulation/ManualModSources.h"

#include "model/modulation/GlobalSequencer.h"

namespace quillora {

ManualModSources::ManualModSources() = default;
ManualModSources::~ManualModSources() = default;

}  // namespace quillora
