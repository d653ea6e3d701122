#pragma once

#include <memory>

namespace quillora {

class Sequencer;

// A project-wide step sequencer that mappings reach by index. Render side: its sequencer and
// the level it rendered last.
class GlobalSequencer {
public:
    GlobalSequencer();
    explicit GlobalSequencer(std::shared_ptr<Sequencer> sequencer);

    std::shared_ptr<Sequencer> sequencer;
    float renderedValue = 0;
};

}  // namespace quillora
