#pragma once

#include <cstdint>
#include <limits>
#include <optional>

#include "model/parameters/ParameterSourceData.h"

namespace quillora {

// The render thread's copy of a mappable value's hand value and mapping, and what the last
// evaluation made of them. Owned by the value; the render thread reads and writes it only
// inside the render pass, the interface side only through the render-side write rule.
template <class T>
struct ParameterRenderCache {
    static constexpr uint64_t noFrame = std::numeric_limits<uint64_t>::max();

    // The per-frame fields first and the mapping last, so a frame's checks share a cache line.
    T value{};
    bool needsUpdate = true;
    bool lastFrameWasDirty = false;
    T lastRenderedValue{};
    uint64_t lastRenderedFrame = noFrame;
    std::optional<ParameterSourceData> map;
};

}  // namespace quillora
