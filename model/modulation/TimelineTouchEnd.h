#pragma once

#include <cstdint>

namespace quillora {

// How a touch of a parameter ends, for the timeline's automation recording: the parameter is
// held (until released), released, or its touch times out.
enum class TimelineTouchEnd : uint8_t { held, timeout, released };

}  // namespace quillora
