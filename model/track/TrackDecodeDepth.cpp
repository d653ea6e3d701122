#include "model/track/TrackDecodeDepth.h"

#include <optional>

namespace quillora {
namespace {

thread_local std::optional<int64_t> storedDepth;

}  // namespace

int64_t TrackDecodeDepth::read() { return storedDepth.value_or(0); }

void TrackDecodeDepth::increment() { storedDepth = read() + 1; }

void TrackDecodeDepth::decrement() { storedDepth = read() - 1; }

}  // namespace quillora
