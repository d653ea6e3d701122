#pragma once

#include <cstdint>

namespace quillora {

// How control-change values of a MIDI assignment are read.
enum class MIDIEncoderMode : uint8_t { absolute, relativeTwosComplement, relativeBinaryOffset, relativeSignMagnitude };

}  // namespace quillora
