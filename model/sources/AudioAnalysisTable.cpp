#include "model/sources/AudioAnalysisTable.h"

#include "model/sources/AudioBandDetector.h"

namespace quillora {
namespace {

bool inRange(int64_t index, size_t count) { return static_cast<uint64_t>(index) < count; }

}  // namespace

float AudioAnalysisTable::detectorLevel(int64_t band) const {
    std::shared_ptr<AudioBandDetector> detector;
    {
        std::lock_guard lock(renderDetectorsLock_);
        if (!inRange(band, renderDetectors_.size())) return 0;
        detector = renderDetectors_[static_cast<size_t>(band)];
    }
    return detector ? detector->currentLevel() : 0;
}

size_t AudioAnalysisTable::detectorCount() const {
    std::lock_guard lock(renderDetectorsLock_);
    return renderDetectors_.size();
}

RhythmRenderValues AudioAnalysisTable::rhythm() const {
    std::lock_guard lock(rhythmLock_);
    return rhythm_;
}

float AudioAnalysisTable::drumEnvelope(int64_t channel) const {
    std::lock_guard lock(rhythmLock_);
    if (channel == 1) return rhythm_.snareEnv;
    if (channel == 2) return rhythm_.hihatEnv;
    return rhythm_.kickEnv;
}

float AudioAnalysisTable::chromaValue(int64_t channel) const {
    std::lock_guard lock(tonalLock_);
    if (!inRange(channel, renderChromaArr_.size())) return 0;
    return renderChromaArr_[static_cast<size_t>(channel)];
}

float AudioAnalysisTable::keyValue(int64_t channel) const {
    std::lock_guard lock(tonalLock_);
    switch (channel) {
        case 0: return static_cast<float>(renderKeyVal_.root) / 11.0f;
        case 1: return renderKeyVal_.isMinor ? 1.0f : 0.0f;
        case 2: return renderKeyVal_.confidence;
        default: return 0;
    }
}

float AudioAnalysisTable::melBandValue(int64_t channel) const {
    static constexpr int64_t ranges[5][2] = {{0, 3}, {4, 9}, {10, 17}, {18, 27}, {28, 39}};
    if (channel < 0 || channel > 4) return 0;
    std::lock_guard lock(tonalLock_);
    double sum = 0;
    int count = 0;
    for (int64_t bin = ranges[channel][0]; bin <= ranges[channel][1]; ++bin)
        if (inRange(bin, renderMelArr_.size())) {
            sum += renderMelArr_[static_cast<size_t>(bin)];
            ++count;
        }
    return count == 0 ? 0.0f : static_cast<float>(sum / count);
}

float AudioAnalysisTable::mfccValue(int64_t channel) const {
    static constexpr int64_t ranges[5][2] = {{0, 0}, {1, 1}, {2, 4}, {5, 8}, {9, 12}};
    if (channel < 0 || channel > 4) return 0;
    std::lock_guard lock(tonalLock_);
    float sum = 0;
    int count = 0;
    for (int64_t index = ranges[channel][0]; index <= ranges[channel][1]; ++index) {
        if (!inRange(index, renderMFCCArr_.size())) continue;
        float s = index == 0 ? 100.0f : 30.0f;
        float normalized = (renderMFCCArr_[static_cast<size_t>(index)] + s) / (2 * s);
        if (!(normalized >= 0)) normalized = 0;
        if (normalized > 1) normalized = 1;
        sum += normalized;
        ++count;
    }
    return count == 0 ? 0.0f : sum / static_cast<float>(count);
}

void AudioAnalysisTable::setDetectors(std::vector<std::shared_ptr<AudioBandDetector>> detectors) {
    std::lock_guard lock(renderDetectorsLock_);
    renderDetectors_ = std::move(detectors);
}

void AudioAnalysisTable::setRhythm(const RhythmRenderValues& values) {
    std::lock_guard lock(rhythmLock_);
    rhythm_ = values;
}

void AudioAnalysisTable::setTonal(std::vector<float> mel, std::vector<float> mfcc, std::vector<float> chroma,
                                  DetectedKey key) {
    std::lock_guard lock(tonalLock_);
    renderMelArr_ = std::move(mel);
    renderMFCCArr_ = std::move(mfcc);
    renderChromaArr_ = std::move(chroma);
    renderKeyVal_ = key;
}

}  // namespace quillora
