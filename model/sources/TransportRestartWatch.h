#pragma once

#include <cstdint>

#include "model/sources/TransportStamp.h"

namespace quillora {

// The transport stamp an owner saw last; starts at the stamp current when it is made.
struct TransportRestartWatch {
    uint64_t lastSeen = transportRestartStamp();

    // True (and the stamp remembered) when the transport restarted since the last look.
    bool noteRestart() {
        uint64_t stamp = transportRestartStamp();
        if (stamp == lastSeen) return false;
        lastSeen = stamp;
        return true;
    }
};

}  // namespace quillora
