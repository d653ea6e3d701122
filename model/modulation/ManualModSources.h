#pragma once

#include <memory>
#include <vector>

namespace quillora {

class GlobalSequencer;

// The project's modulation sources as the render thread reads them.
class ManualModSources {
public:
    ManualModSources();
    ~ManualModSources();

    // Render-side list of the global sequencers, replaced whole under the render-side write rule.
    std::vector<std::shared_ptr<GlobalSequencer>> cachedGlobalSequencers;
};

}  // namespace quillora
