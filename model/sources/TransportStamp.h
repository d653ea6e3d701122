#pragma once

#include <cstdint>

namespace quillora {

// The process-wide transport stamp: a counter the timeline transport raises whenever playback
// starts, stops or jumps (and an outside clock starts). Deterministic sequences compare it
// with the stamp they last saw and restart when it moved. The jump flag is set in the frame of
// such a start, stop or jump and cleared when the next frame's transport step begins.
uint64_t transportRestartStamp();
void incrementTransportRestartStamp();

bool transportJumpFlag();
void setTransportJumpFlag(bool jumped);

}  // namespace quillora
