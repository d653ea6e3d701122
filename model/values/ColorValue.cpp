#include "model/values/ColorValue.h"

#include <cmath>

#include "model/global/RenderMutex.h"
#include "model/project/Project.h"
#include "model/values/FloatValue.h"
#include "platform/coding/Codable.h"
#include "platform/coding/KeyedDecodingContainer.h"
#include "platform/coding/KeyedEncodingContainer.h"
#include "platform/dispatch/MainQueue.h"

namespace quillora {
namespace {

constexpr ISFParamScale intensityScaling{1.0f, 4.0f};

}  // namespace

std::shared_ptr<ColorValue> ColorValue::create() {
    auto value = std::make_shared<ColorValue>(Token{});
    value->scheduleStartUp();
    return value;
}

std::shared_ptr<ColorValue> ColorValue::create(float r, float g, float b) {
    auto value = std::make_shared<ColorValue>(Token{});
    HSV hsv = rgbToHsv(r, g, b);
    value->h_->applyValue(hsv.h);
    value->s_->applyValue(hsv.s);
    value->v_->applyValue(hsv.v);
    value->scheduleStartUp();
    return value;
}

ColorValue::ColorValue(Token)
    : h_(FloatValue::create(0.5f)),
      s_(FloatValue::create(0.5f)),
      v_(FloatValue::create(0.5f)),
      intensity_(FloatValue::create(0.0f)) {
    intensity_->isfScaling = intensityScaling;
}

ColorValue::~ColorValue() = default;

void ColorValue::scheduleStartUp() {
    // Held strongly until it has run, so the swatch of a new colour is always filled in.
    MainQueue::async([self = shared_from_this()] {
        for (const auto& component : {self->h_, self->s_, self->v_}) {
            self->cancellables_.emplace_back(
                component->manValRender().objectWillChange.connect([weak = std::weak_ptr<ColorValue>(self)] {
                    MainQueue::async([weak] {
                        if (auto value = weak.lock()) value->refreshColor();
                    });
                }));
        }
        self->refreshColor();
    });
}

void ColorValue::refreshColor() {
    // A mapped component moves every frame: the swatch keeps the colour set by hand instead.
    if (h_->isMapped() || s_->isMapped() || v_->isMapped()) return;
    RGB rgb = hsvToRgb(h_->inputValue(), s_->inputValue(), v_->inputValue());
    color = RGBA{rgb.r, rgb.g, rgb.b, 1};
}

void ColorValue::setRGB(float r, float g, float b) {
    HSV hsv = rgbToHsv(r, g, b);
    h_->setInputValue(hsv.h);
    s_->setInputValue(hsv.s);
    v_->setInputValue(hsv.v);
    renderMutexWrite([weak = weak_from_this(), rgb = RGB{r, g, b}] {
        if (auto self = weak.lock()) self->cachedRGB_ = rgb;
    });
    MainQueue::async([weak = weak_from_this()] {
        if (auto self = weak.lock()) self->refreshColor();
    });
}

void ColorValue::refreshCachedRGB() {
    HSV rendered{h_->renderedValue(), s_->renderedValue(), v_->renderedValue()};
    if (rendered == cachedValues_) return;
    cachedValues_ = rendered;
    cachedRGB_ = hsvToRgb(rendered.h, rendered.s, rendered.v);
    cachedNSColor_ = RGBA{cachedRGB_.r, cachedRGB_.g, cachedRGB_.b, 1};
}

bool ColorValue::updateForFrame(Track* track, Project* project, Chain* chain) {
    refreshCachedRGB();
    bool hChanged = h_->updateForFrame(track, project, chain);
    bool sChanged = s_->updateForFrame(track, project, chain);
    bool vChanged = v_->updateForFrame(track, project, chain);
    bool intensityChanged = intensity_->updateForFrame(track, project, chain);

    float multiplier = 1.0f;
    if (project && project->cachedHDREnabled) {
        const ISFParamScale& range = intensity_->isfScaling;
        multiplier = range.min + (range.max - range.min) * intensity_->renderedValue();
        if (intensity_->step && *intensity_->step > 0)
            multiplier = std::round(multiplier / *intensity_->step) * *intensity_->step;
    }
    cachedISFRGB_ = RGB{cachedRGB_.r * multiplier, cachedRGB_.g * multiplier, cachedRGB_.b * multiplier};

    if (cachedISFRGB_ == lastRenderedRGB_ && !hChanged && !sChanged && !vChanged && !intensityChanged &&
        !h_->isMappedOnRenderThread() && !s_->isMappedOnRenderThread() && !v_->isMappedOnRenderThread())
        return false;
    lastRenderedRGB_ = cachedISFRGB_;
    return true;
}

HSV ColorValue::rgbToHsv(float r, float g, float b) {
    float maximum = r;
    if (maximum <= g) maximum = g;
    if (maximum <= b) maximum = b;
    float minimum = g < r ? g : r;
    if (b < minimum) minimum = b;
    float d = maximum - minimum;
    if (d == 0) return HSV{0, 0, maximum};
    float hue = 0;
    if (r == maximum)
        hue = (g - b) / d + (g < b ? 6.0f : 0.0f);
    else if (g == maximum)
        hue = (b - r) / d + 2;
    else if (b == maximum)
        hue = (r - g) / d + 4;
    return HSV{hue / 6, d / maximum, maximum};
}

RGB ColorValue::hsvToRgb(float h, float s, float v) {
    if (s == 0) return RGB{v, v, v};
    float x = std::isfinite(h) ? 6 * h : 0.0f;
    if (!std::isfinite(x)) x = 0;
    float whole = std::floor(x);
    float f = x - whole;
    // The sector from the whole part without converting it to an integer first, so that huge
    // hues stay defined.
    float sector = std::fmod(whole, 6.0f);
    if (sector < 0) sector += 6;
    float p = v * (1 - s);
    float q = v * (1 - s * f);
    float t = v * (1 - s * (1 - f));
    switch (static_cast<int>(sector)) {
        case 0: return RGB{v, t, p};
        case 1: return RGB{q, v, p};
        case 2: return RGB{p, v, t};
        case 3: return RGB{p, q, v};
        case 4: return RGB{t, p, v};
        default: return RGB{v, p, q};
    }
}

std::shared_ptr<ColorValue> ColorValue::decode(const Decoder& decoder) {
    KeyedDecodingContainer container = decoder.container();
    auto value = std::make_shared<ColorValue>(Token{});
    value->h_ = container.decode<std::shared_ptr<FloatValue>>("h");
    value->s_ = container.decode<std::shared_ptr<FloatValue>>("s");
    value->v_ = container.decode<std::shared_ptr<FloatValue>>("v");
    if (auto intensity = container.decodeIfPresent<std::shared_ptr<FloatValue>>("intensity"))
        value->intensity_ = *intensity;
    value->intensity_->isfScaling = intensityScaling;
    value->scheduleStartUp();
    return value;
}

void ColorValue::encode(Encoder& encoder) const {
    KeyedEncodingContainer container = encoder.container();
    container.encode("h", h_);
    container.encode("s", s_);
    container.encode("v", v_);
    container.encode("intensity", intensity_);
}

}  // namespace quillora
