#include "model/values/FloatValueSimple.h"

#include <cmath>

#include "model/global/RenderMutex.h"
#include "platform/coding/Codable.h"
#include "platform/dispatch/MainQueue.h"
#include "platform/dispatch/SerialQueue.h"

namespace quillora {

std::shared_ptr<FloatValueSimple> FloatValueSimple::create(FloatValueType type, std::optional<Range> customRange,
                                                           float input, float smoothRise, float smoothFall) {
    auto value = std::make_shared<FloatValueSimple>(Token{}, type, customRange, input, smoothRise, smoothFall);
    value->installDefaultFormatter();
    return value;
}

FloatValueSimple::FloatValueSimple(Token, FloatValueType type, std::optional<Range> customRange, float input,
                                   float smoothRise, float smoothFall)
    : threadInputValue_(input),
      threadRangeMin_(customRange ? customRange->first : fixedRange(type).first),
      threadRangeMax_(customRange ? customRange->second : fixedRange(type).second),
      threadSmoothRise_(smoothRise),
      threadSmoothFall_(smoothFall),
      renderedValue_(input),
      smoothedValue_(input),
      defaultValue(input),
      valueType_(type),
      customRange_(customRange),
      inputValue_(input),
      smoothRise_(smoothRise),
      smoothFall_(smoothFall),
      manValRender_(input) {}

void FloatValueSimple::installDefaultFormatter() {
    if (valueFormatter) return;
    valueFormatter = [weak = weak_from_this()](float normalized) -> std::string {
        auto self = weak.lock();
        return self ? self->formatValue(normalized) : std::string();
    };
}

void FloatValueSimple::postToRenderSide(std::function<void(FloatValueSimple&)> write) {
    renderQueue().async([weak = weak_from_this(), write = std::move(write)] {
        if (auto self = weak.lock()) write(*self);
    });
}

FloatValueSimple::Range FloatValueSimple::range() const {
    return customRange_ ? *customRange_ : fixedRange(valueType_);
}

float FloatValueSimple::threadRangedInput() const {
    float minimum = threadRangeMin();
    return minimum + (threadRangeMax() - minimum) * threadInputValue();
}

void FloatValueSimple::threadRangedInputChanged() {
    if (onThreadRangedInputChange) onThreadRangedInputChange(threadRangedInput());
}

void FloatValueSimple::setValueType(FloatValueType type) {
    installDefaultFormatter();
    Range newRange = customRange_ ? *customRange_ : fixedRange(type);
    postToRenderSide([newRange](FloatValueSimple& self) {
        self.threadRangeMin_.store(newRange.first, std::memory_order_relaxed);
        self.threadRangeMax_.store(newRange.second, std::memory_order_relaxed);
        self.threadRangedInputChanged();
    });
    objectWillChange.emit();
    valueType_ = type;
}

void FloatValueSimple::setCustomRange(std::optional<Range> customRange) {
    Range newRange = customRange ? *customRange : fixedRange(valueType_);
    postToRenderSide([newRange](FloatValueSimple& self) {
        self.threadRangeMin_.store(newRange.first, std::memory_order_relaxed);
        self.threadRangeMax_.store(newRange.second, std::memory_order_relaxed);
        self.threadRangedInputChanged();
    });
    objectWillChange.emit();
    customRange_ = customRange;
}

void FloatValueSimple::setInputValue(float value) {
    postToRenderSide([value](FloatValueSimple& self) {
        self.threadInputValue_.store(value, std::memory_order_relaxed);
        self.threadRangedInputChanged();
    });
    objectWillChange.emit();
    inputValue_ = value;
    manValRender_.setValue(value);
}

void FloatValueSimple::setSmoothingActive(bool active) {
    postToRenderSide(
        [active](FloatValueSimple& self) { self.threadSmoothingActive_.store(active, std::memory_order_relaxed); });
    objectWillChange.emit();
    smoothingActive_ = active;
}

void FloatValueSimple::setSmoothRise(float milliseconds) {
    postToRenderSide(
        [milliseconds](FloatValueSimple& self) { self.threadSmoothRise_.store(milliseconds, std::memory_order_relaxed); });
    objectWillChange.emit();
    smoothRise_ = milliseconds;
}

void FloatValueSimple::setSmoothFall(float milliseconds) {
    postToRenderSide(
        [milliseconds](FloatValueSimple& self) { self.threadSmoothFall_.store(milliseconds, std::memory_order_relaxed); });
    objectWillChange.emit();
    smoothFall_ = milliseconds;
}

void FloatValueSimple::setRangeValue(float x) {
    Range current = range();
    float normalized = current.second == current.first ? 0.0f : (x - current.first) / (current.second - current.first);
    postToRenderSide([normalized](FloatValueSimple& self) {
        self.threadInputValue_.store(normalized, std::memory_order_relaxed);
        self.threadRangedInputChanged();
        if (!self.threadSmoothingActive()) {
            self.renderedValue_.store(normalized, std::memory_order_relaxed);
            self.smoothedValue_.store(normalized, std::memory_order_relaxed);
        }
    });
    MainQueue::async([weak = weak_from_this(), normalized] {
        if (auto self = weak.lock()) self->setInputValue(normalized);
    });
}

void FloatValueSimple::resetValue(float value) {
    inputValue_ = value;
    renderedValue_.store(value, std::memory_order_relaxed);
    smoothedValue_.store(value, std::memory_order_relaxed);
    threadInputValue_.store(value, std::memory_order_relaxed);
    threadRangedInputChanged();
    manValRender_.setValue(value);
}

float FloatValueSimple::renderValue(double t) {
    if (!threadSmoothingActive()) {
        float input = threadInputValue();
        renderedValue_.store(input, std::memory_order_relaxed);
        smoothedValue_.store(input, std::memory_order_relaxed);
        lastUpdateTime_ = t;
        return input;
    }
    double dt = lastUpdateTime_ > 0 ? t - lastUpdateTime_ : 0;
    lastUpdateTime_ = t;
    float smoothed = smoothedValue();
    if (dt > 0 && dt < 1) {
        float target = threadInputValue();
        float tau = target > smoothed ? threadSmoothRise_.load(std::memory_order_relaxed)
                                      : threadSmoothFall_.load(std::memory_order_relaxed);
        auto k = static_cast<float>(std::exp(dt / (static_cast<double>(tau) / -1000.0)));
        smoothed = (1 - k) * target + k * smoothed;
        smoothedValue_.store(smoothed, std::memory_order_relaxed);
    }
    renderedValue_.store(smoothed, std::memory_order_relaxed);
    if (t - lastUIUpdateTime_ >= uiUpdateInterval) {
        lastUIUpdateTime_ = t;
        if (std::fabs(smoothed - manValRender_.value()) > 0.0001f && manValRender_.observerCount() > 0) {
            MainQueue::async([weak = weak_from_this(), smoothed] {
                if (auto self = weak.lock()) self->manValRender_.setValue(smoothed);
            });
        }
    }
    return smoothed;
}

std::string FloatValueSimple::formatValue(float normalized) const {
    if (!customRange_) return FloatValueTypeFormat::formatNormalized(valueType_, normalized);
    auto [minimum, maximum] = *customRange_;
    return FloatValueTypeFormat::format(valueType_, minimum + normalized * (maximum - minimum));
}

std::string FloatValueSimple::displayString() const {
    if (valueFormatter) return valueFormatter(inputValue_);
    return formatValue(inputValue_);
}

std::shared_ptr<FloatValueSimple> FloatValueSimple::decode(const Decoder& decoder) {
    KeyedDecodingContainer container = decoder.container();
    float input = container.decode<float>("inputValue");
    float rise = container.decodeIfPresent<float>("smoothRise").value_or(100);
    float fall = container.decodeIfPresent<float>("smoothFall").value_or(100);
    FloatValueType type = container.decodeIfPresent<FloatValueType>("valueType").value_or(FloatValueType::normalized);
    std::optional<Range> customRange;
    if (container.contains("customRangeMin") && container.contains("customRangeMax"))
        customRange = Range{container.decode<float>("customRangeMin"), container.decode<float>("customRangeMax")};
    UUID id = container.decode<UUID>("id");
    std::optional<float> defaultValue = container.decodeIfPresent<float>("defaultValue");
    bool smoothing = container.decodeIfPresent<bool>("smoothingActive").value_or(false);

    auto value = create(type, customRange, input, rise, fall);
    value->id = id;
    value->defaultValue = defaultValue;
    // Nobody else can see the value yet: its thread copy is written at once.
    value->threadSmoothingActive_.store(smoothing, std::memory_order_relaxed);
    value->smoothingActive_ = smoothing;
    return value;
}

void FloatValueSimple::encode(Encoder& encoder) const {
    KeyedEncodingContainer container = encoder.container();
    container.encode("id", id);
    container.encode("inputValue", inputValue_);
    container.encode("valueType", valueType_);
    if (customRange_) {
        container.encode("customRangeMin", customRange_->first);
        container.encode("customRangeMax", customRange_->second);
    }
    container.encodeIfPresent("defaultValue", defaultValue);
    container.encode("smoothingActive", smoothingActive_);
    container.encode("smoothRise", smoothRise_);
    container.encode("smoothFall", smoothFall_);
}

}  // namespace quillora
