#pragma once

#include <optional>
#include <string>

#include "platform/coding/CodingFwd.h"
#include "platform/uuid/UUID.h"

namespace quillora {

// Which camera, light rig and look of the project's 3-D world a chain uses: per bank, recall a
// slot when the chain goes live, pin a slot, or follow the bank's active slot.
struct ChainWorldBinding {
    struct Slot {
        enum class Mode : uint8_t { recall, pinned, followWorld };
        Mode mode = Mode::followWorld;
        UUID slotID;  // meaningful for recall and pinned only

        static Slot recall(const UUID& id) { return {Mode::recall, id}; }
        static Slot pinned(const UUID& id) { return {Mode::pinned, id}; }
        static Slot followWorld() { return {}; }

        friend bool operator==(const Slot& a, const Slot& b) {
            if (a.mode != b.mode) return false;
            return a.mode == Mode::followWorld || a.slotID == b.slotID;
        }

        // {"mode": "recall"|"pinned", "slot": id} or {"mode": "follow"}. Without a readable id
        // any mode reads as followWorld.
        static Slot decode(const Decoder& decoder);
        void encode(Encoder& encoder) const;
    };

    Slot camera;
    Slot lightRig;
    Slot atmosphere;

    // All three slots follow the world.
    static const ChainWorldBinding& defaultBinding();

    friend bool operator==(const ChainWorldBinding&, const ChainWorldBinding&) = default;

    // "camera", "light_rig", "atmosphere", always all written. A missing or unreadable field
    // reads as followWorld; only a value that is not an object fails.
    static ChainWorldBinding decode(const Decoder& decoder);
    void encode(Encoder& encoder) const;
};

}  // namespace quillora
