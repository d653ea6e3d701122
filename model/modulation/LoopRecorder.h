#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "model/modulation/TimeWrapper.h"
#include "platform/coding/CodingFwd.h"
#include "platform/observe/ObservableObject.h"
#include "platform/observe/Subscription.h"
#include "platform/uuid/UUID.h"

namespace quillora {

class BoolValue;
class FloatValue;

// Records a signal into one cycle of a loop locked to the project clock while its record
// button is on, and plays the buffer back cycle after cycle otherwise. The owner's mapping
// evaluation drives it once per frame on the render thread.
class LoopRecorder : public ObservableObject, public std::enable_shared_from_this<LoopRecorder> {
    struct Token {};

public:
    static std::shared_ptr<LoopRecorder> create();
    explicit LoopRecorder(Token);
    ~LoopRecorder() override;

    UUID id = UUID::random();

    TimeMultiplier multiplier() const { return multiplier_; }
    void setMultiplier(TimeMultiplier multiplier);
    TimeSource timeSource() const { return timeSource_; }
    void setTimeSource(TimeSource source);
    bool fadeEnds() const { return fadeEnds_.load(std::memory_order_relaxed); }
    void setFadeEnds(bool fade);

    // The signal to record ("LoopInput") and the record button ("LoopRec"), both mappable.
    const std::shared_ptr<FloatValue>& inputValue() const { return inputValue_; }
    const std::shared_ptr<BoolValue>& recButton() const { return recButton_; }

    TimeWrapper timeWrapper() const { return timeWrapper_.load(std::memory_order_relaxed); }

    // Render thread: records or plays back at clock time t; returns the output.
    float process(float t, float input);

    // A copy of the recorded cycle, for the editor's display and for saving; the render side
    // writes the buffer every frame and replaces it when the multiplier changes.
    std::vector<float> buffer() const;
    float currentPhase() const { return currentPhase_; }
    bool renderIsRecording() const { return renderIsRecording_; }
    float renderedValue() const { return renderedValue_; }

    // Samples per cycle for a multiplier: 16384 per unit of clock time, at least 256.
    static size_t bufferLength(TimeMultiplier multiplier);
    // Linear resampling that wraps from the last sample to the first.
    static std::vector<float> resample(const std::vector<float>& buffer, size_t length);

    static std::shared_ptr<LoopRecorder> decode(const Decoder& decoder);
    void encode(Encoder& encoder) const;

private:
    void updateTimeWrapper(bool direct);
    void observeChildren();

    TimeMultiplier multiplier_ = TimeMultiplier::x64;
    TimeSource timeSource_ = TimeSource::time;
    std::atomic<bool> fadeEnds_{false};
    std::atomic<TimeWrapper> timeWrapper_{TimeWrapper{TimeSource::time, TimeMultiplier::x64}};
    std::shared_ptr<FloatValue> inputValue_;
    std::shared_ptr<BoolValue> recButton_;
    Subscription inputSubscription_;
    Subscription buttonSubscription_;

    // Render side.
    bool renderIsRecording_ = false;
    int64_t samplesWrittenThisRecording_ = 0;
    float tweenRecStartOldValue_ = 0.5f;
    // Held by the render side while it writes or replaces the buffer and by readers of a copy,
    // never across a frame: a reader waits at most for one recorder's processing.
    mutable std::mutex bufferMutex_;
    std::vector<float> buffer_;
    float renderedValue_ = 0.5f;
    float currentPhase_ = 0;
    int64_t lastWriteIndex_ = -1;
};

template <>
struct Coding<LoopRecorder> {
    static std::string typeName() { return "LoopRecorder"; }
    static std::shared_ptr<LoopRecorder> decode(const Decoder& decoder) { return LoopRecorder::decode(decoder); }
    static void encode(Encoder& encoder, const LoopRecorder& recorder) { recorder.encode(encoder); }
};

}  // namespace quillora
