#pragma once

#include <cstdint>

namespace quillora {

// How a mapped key drives its parameter: switches it, holds it while down, raises or lowers it.
enum class KeyboardMappingMode : uint8_t { toggle, momentary, increment, decrement };

}  // namespace quillora
