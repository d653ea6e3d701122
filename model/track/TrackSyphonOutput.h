#pragma once

#include <cstdint>
#include <string>

namespace quillora {

// A track's video publisher: the name it publishes under and the restart flag that a rename
// raises. Read by the render thread, which starts the server; written under the render-side
// write rule.
struct TrackSyphonOutput {
    std::string trackName;
    bool isServerRunning = false;
    bool needsServerRestart = false;
    int64_t surfaceIndex = 0;
    int64_t surfaceCount = 3;

    // A different name asks the server to restart under it.
    void setTrackName(const std::string& name);
    // Stops the server and empties the surface ring.
    void stop();
};

}  // namespace quillora
