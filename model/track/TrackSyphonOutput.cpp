#include "model/track/TrackSyphonOutput.h"

namespace quillora {

void TrackSyphonOutput::setTrackName(const std::string& name) {
    if (name != trackName) needsServerRestart = true;
    trackName = name;
}

void TrackSyphonOutput::stop() {
    isServerRunning = false;
    surfaceIndex = 0;
}

}  // namespace quillora
