#pragma once

#include <cstdint>

namespace quillora {

// How many track readers on this thread are inside the reading of their chain list. The chain
// reader consults it: at 1 or more it leaves its point, world and fluid migrations to the
// enclosing track reader. Kept per thread, so readers on other threads never see it.
class TrackDecodeDepth {
public:
    // The name the depth is kept under in the thread's state.
    static constexpr const char* key = "quillora.pointMigration.trackDecodeDepth";

    // 0 when nothing is stored on this thread.
    static int64_t read();
    // Stores read() + 1; the track reader calls it before reading its chains.
    static void increment();
    // Stores read() − 1.
    static void decrement();
};

}  // namespace quillora
