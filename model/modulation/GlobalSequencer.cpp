#include "model/modulation/GlobalSequencer.h"

#include "model/modulation/Sequencer.h"

namespace quillora {

GlobalSequencer::GlobalSequencer() : sequencer(Sequencer::create()) {}

GlobalSequencer::GlobalSequencer(std::shared_ptr<Sequencer> sequencer) : sequencer(std::move(sequencer)) {}

}  // namespace quillora
