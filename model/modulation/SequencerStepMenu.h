#pragma once

namespace quillora {

// Set while the context menu of a sequencer step is shown: the sequencers then post no
// playhead or condition-indicator updates, so the menu's step does not redraw under it.
class SequencerStepMenu {
public:
    static bool isShown();
    static void setShown(bool shown);
};

}  // namespace quillora
