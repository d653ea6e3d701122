#pragma once

namespace quillora {

// One audio band detector as mapped parameters read it: its level for the frame, 0..1 (0
// while inactive). The audio engine's detectors implement it.
class AudioBandDetector {
public:
    virtual ~AudioBandDetector() = default;
    virtual float currentLevel() const = 0;
};

}  // namespace quillora
