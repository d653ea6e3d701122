#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "model/sources/DetectedKey.h"
#include "model/sources/RhythmRenderValues.h"

namespace quillora {

class AudioBandDetector;

// The audio analysis as mapped parameters read it on the render thread: the band detectors,
// the rhythm values and the tonal values, each behind its own lock, taken only for the read.
// The audio engine (audio/) writes them; the project holds the table weakly.
class AudioAnalysisTable {
public:
    // 0 when the band does not exist; the level is computed outside the detectors' lock.
    float detectorLevel(int64_t band) const;
    size_t detectorCount() const;

    RhythmRenderValues rhythm() const;
    // 1: snare, 2: hi-hat, any other channel: kick.
    float drumEnvelope(int64_t channel) const;

    // Element `channel` of the chromagram; 0 outside it.
    float chromaValue(int64_t channel) const;
    // 0: root / 11; 1: 1 when minor; 2: confidence; any other channel 0.
    float keyValue(int64_t channel) const;
    // The mean of the mel bins of band 0..4 (0–3, 4–9, 10–17, 18–27, 28–39) that exist.
    float melBandValue(int64_t channel) const;
    // The mean of the normalised timbre coefficients of group 0..4 (0, 1, 2–4, 5–8, 9–12).
    float mfccValue(int64_t channel) const;

    // The engine's writes.
    void setDetectors(std::vector<std::shared_ptr<AudioBandDetector>> detectors);
    void setRhythm(const RhythmRenderValues& values);
    void setTonal(std::vector<float> mel, std::vector<float> mfcc, std::vector<float> chroma, DetectedKey key);

private:
    mutable std::mutex renderDetectorsLock_;
    std::vector<std::shared_ptr<AudioBandDetector>> renderDetectors_;
    mutable std::mutex rhythmLock_;
    RhythmRenderValues rhythm_;
    mutable std::mutex tonalLock_;
    std::vector<float> renderMelArr_;
    std::vector<float> renderMFCCArr_;
    std::vector<float> renderChromaArr_;
    DetectedKey renderKeyVal_;
};

}  // namespace quillora
