#pragma once

#include "platform/observe/ObservableObject.h"
#include "platform/observe/Published.h"

namespace quillora {

// The step the interface shows as playing: a separate object so views of the moving step do
// not redraw with every change of the sequencer. Main thread.
class SequencerPlayhead : public ObservableObject {
public:
    Published<int> currentStep{0, this};
};

}  // namespace quillora
