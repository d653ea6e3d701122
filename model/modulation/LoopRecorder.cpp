#include "model/modulation/LoopRecorder.h"

#include <cmath>

#include "model/global/RenderMutex.h"
#include "model/values/BoolValue.h"
#include "model/values/FloatValue.h"
#include "platform/coding/Codable.h"
#include "platform/coding/StoredLimits.h"
#include "platform/log/Log.h"

namespace quillora {

std::shared_ptr<LoopRecorder> LoopRecorder::create() {
    auto recorder = std::make_shared<LoopRecorder>(Token{});
    recorder->observeChildren();
    return recorder;
}

LoopRecorder::LoopRecorder(Token)
    : inputValue_(FloatValue::create(0.5f)), recButton_(BoolValue::create(false)), buffer_(256, 0.5f) {
    inputValue_->parameterName = "LoopInput";
    recButton_->parameterName = "LoopRec";
}

LoopRecorder::~LoopRecorder() = default;

void LoopRecorder::observeChildren() {
    auto forward = [weak = weak_from_this()] {
        if (auto self = weak.lock()) self->objectWillChange.emit();
    };
    inputSubscription_ = Subscription(inputValue_->objectWillChange.connect(forward));
    buttonSubscription_ = Subscription(recButton_->objectWillChange.connect(forward));
}

size_t LoopRecorder::bufferLength(TimeMultiplier multiplier) {
    float rate = factor(multiplier);
    if (rate > 64) return 256;
    return static_cast<size_t>(16384.0f / rate);
}

std::vector<float> LoopRecorder::resample(const std::vector<float>& old, size_t length) {
    std::vector<float> resampled(length);
    size_t m = old.size();
    if (m == 0) return std::vector<float>(length, 0.5f);
    for (size_t i = 0; i < length; ++i) {
        double x = static_cast<double>(i) * static_cast<double>(m) / static_cast<double>(length);
        double whole = std::trunc(x);
        size_t j = static_cast<size_t>(whole) % m;
        size_t k = (j + 1) % m;
        auto f = static_cast<float>(x - whole);
        resampled[i] = f * old[k] + (1 - f) * old[j];
    }
    return resampled;
}

void LoopRecorder::updateTimeWrapper(bool direct) {
    TimeWrapper wrapper{timeSource_, multiplier_};
    size_t length = bufferLength(multiplier_);
    auto apply = [wrapper, length](LoopRecorder& self) {
        self.timeWrapper_.store(wrapper, std::memory_order_relaxed);
        std::lock_guard lock(self.bufferMutex_);
        if (self.buffer_.size() != length) {
            self.buffer_ = resample(self.buffer_, length);
            self.lastWriteIndex_ = -1;
        }
    };
    if (direct) {
        apply(*this);
        return;
    }
    // The buffer is the render thread's: it is replaced between frames.
    renderMutexWrite([weak = weak_from_this(), apply] {
        if (auto self = weak.lock()) apply(*self);
    });
}

void LoopRecorder::setMultiplier(TimeMultiplier multiplier) {
    objectWillChange.emit();
    multiplier_ = multiplier;
    updateTimeWrapper(false);
}

void LoopRecorder::setTimeSource(TimeSource source) {
    objectWillChange.emit();
    timeSource_ = source;
    updateTimeWrapper(false);
}

void LoopRecorder::setFadeEnds(bool fade) {
    objectWillChange.emit();
    fadeEnds_.store(fade, std::memory_order_relaxed);
}

float LoopRecorder::process(float t, float input) {
    float x = t * factor(timeWrapper().multiplier);
    float phase = x - std::trunc(x);
    if (phase < 0) phase += 1;
    // A non-finite clock, or a tiny negative one rounding up to 1, starts the loop over: the
    // phase becomes a buffer index below.
    if (!(phase >= 0 && phase < 1)) phase = 0;
    currentPhase_ = phase;
    bool recording = recButton_->cachedRenderValue();
    renderIsRecording_ = recording;
    std::lock_guard lock(bufferMutex_);
    auto n = static_cast<int64_t>(buffer_.size());
    if (n == 0) {
        renderedValue_ = recording ? input : 0.5f;
        return renderedValue_;
    }
    bool fade = fadeEnds();
    float output;
    if (recording) {
        int64_t index = static_cast<int64_t>(phase * static_cast<float>(n)) % n;
        if (index != lastWriteIndex_) {
            if (lastWriteIndex_ < 0) {
                tweenRecStartOldValue_ = buffer_[index];
                samplesWrittenThisRecording_ = 0;
                buffer_[index] = fade ? 0.03125f * input + 0.96875f * tweenRecStartOldValue_ : input;
                samplesWrittenThisRecording_ = 1;
            } else {
                int64_t i = (lastWriteIndex_ + 1) % n;
                for (;;) {
                    float sample = input;
                    if (fade && samplesWrittenThisRecording_ <= 31) {
                        float w = static_cast<float>(samplesWrittenThisRecording_ + 1) / 32;
                        sample = w * input + (1 - w) * tweenRecStartOldValue_;
                    }
                    buffer_[i] = sample;
                    ++samplesWrittenThisRecording_;
                    if (i == index) break;
                    i = (i + 1) % n;
                }
            }
            lastWriteIndex_ = index;
        }
        output = input;
    } else {
        if (fade && lastWriteIndex_ >= 0) {
            int64_t last = lastWriteIndex_;
            float a = buffer_[last];
            float b = buffer_[(last + 32) % n];
            for (int64_t i = 1; i <= 31; ++i) {
                float w = static_cast<float>(i) / 32;
                buffer_[(last + i) % n] = w * b + (1 - w) * a;
            }
        }
        lastWriteIndex_ = -1;
        float y = phase * static_cast<float>(n);
        float whole = std::trunc(y);
        int64_t j = static_cast<int64_t>(whole) % n;
        int64_t k = (j + 1) % n;
        float f = y - whole;
        output = f * buffer_[k] + (1 - f) * buffer_[j];
    }
    renderedValue_ = output;
    return output;
}

std::vector<float> LoopRecorder::buffer() const {
    std::lock_guard lock(bufferMutex_);
    return buffer_;
}

std::shared_ptr<LoopRecorder> LoopRecorder::decode(const Decoder& decoder) {
    KeyedDecodingContainer container = decoder.container();
    auto recorder = std::make_shared<LoopRecorder>(Token{});
    recorder->multiplier_ = container.decodeIfPresent<TimeMultiplier>("multiplier").value_or(TimeMultiplier::x64);
    recorder->timeSource_ = container.decodeIfPresent<TimeSource>("time_source").value_or(TimeSource::time);
    if (auto input = container.decodeIfPresent<std::shared_ptr<FloatValue>>("input_value")) recorder->inputValue_ = *input;
    if (auto button = container.decodeIfPresent<std::shared_ptr<BoolValue>>("rec_button")) recorder->recButton_ = *button;
    recorder->fadeEnds_.store(container.decodeIfPresent<bool>("fade_ends").value_or(false));
    // A longer stored cycle than any multiplier records is refused before it is read; the
    // recorder keeps its fresh buffer.
    const size_t storedFrames = container.contains("buffer") ? container.nestedUnkeyedContainer("buffer").count() : 0;
    if (storedFrames > limits::maximumLoopRecorderFrames) {
        logf("[LoopRecorder] stored buffer of %zu samples is longer than %zu: not read", storedFrames,
             limits::maximumLoopRecorderFrames);
    } else if (auto buffer = container.decodeIfPresent<std::vector<float>>("buffer"); buffer && !buffer->empty()) {
        recorder->buffer_ = std::move(*buffer);
    }
    recorder->inputValue_->parameterName = "LoopInput";
    recorder->recButton_->parameterName = "LoopRec";
    recorder->updateTimeWrapper(true);
    recorder->observeChildren();
    return recorder;
}

void LoopRecorder::encode(Encoder& encoder) const {
    KeyedEncodingContainer container = encoder.container();
    container.encode("multiplier", multiplier_);
    container.encode("time_source", timeSource_);
    container.encode("input_value", inputValue_);
    container.encode("rec_button", recButton_);
    container.encode("fade_ends", fadeEnds());
    container.encode("buffer", buffer());
}

}  // namespace quillora
