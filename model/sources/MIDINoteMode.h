#pragma once

#include <cstdint>

namespace quillora {

// How a note assignment drives its parameter.
enum class MIDINoteMode : uint8_t { gate, toggle };

}  // namespace quillora
