#pragma once

#include <memory>
#include <string>
#include <vector>

#include "model/values/HSV.h"
#include "model/values/RGB.h"
#include "model/values/RGBA.h"
#include "platform/coding/CodingFwd.h"
#include "platform/observe/ObservableObject.h"
#include "platform/observe/Published.h"
#include "platform/observe/Subscription.h"

namespace quillora {

class Chain;
class FloatValue;
class Project;
class Track;

// The value behind every colour input: hue, saturation, value and an HDR intensity, each a
// complete float value with its own mapping and modulators. Once per frame the render thread
// evaluates the four and derives the render colour; the main thread keeps a swatch for views.
//
// Thread rules: the frame evaluation writes the render-side caches (cached…, lastRenderedRGB)
// and renderers read them after it, inside the render pass; setRGB's early store into cachedRGB
// goes through the render-side write rule. The swatch and the subscriptions belong to the main
// thread. Two colour values are equal only when they are the same object.
class ColorValue : public ObservableObject, public std::enable_shared_from_this<ColorValue> {
    struct Token {};

public:
    // Hue, saturation and value 0.5, intensity 0.
    static std::shared_ptr<ColorValue> create();
    // The colour converted to hue, saturation and value.
    static std::shared_ptr<ColorValue> create(float r, float g, float b);
    explicit ColorValue(Token);
    ~ColorValue() override;
    ColorValue(const ColorValue&) = delete;
    ColorValue& operator=(const ColorValue&) = delete;
    friend bool operator==(const ColorValue& a, const ColorValue& b) { return &a == &b; }

    const std::shared_ptr<FloatValue>& h() const { return h_; }
    const std::shared_ptr<FloatValue>& s() const { return s_; }
    const std::shared_ptr<FloatValue>& v() const { return v_; }
    // The HDR multiplier, its shader range 1 to 4.
    const std::shared_ptr<FloatValue>& intensity() const { return intensity_; }

    // Main thread: the swatch (Display P3, opacity 1), black until the start-up job has run.
    Published<RGBA> color{RGBA{}, this};
    void refreshColor();

    // Sets the components by hand; the next frame renders the colour at once, before the
    // components have been evaluated again.
    void setRGB(float r, float g, float b);

    // Render thread: evaluates the components; answers whether the render colour changed (a
    // mapped colour always has).
    bool updateForFrame(Track* track, Project* project, Chain* chain);
    void refreshCachedRGB();

    // Render side, valid after updateForFrame.
    const RGB& cachedISFRGB() const { return cachedISFRGB_; }
    const HSV& cachedValues() const { return cachedValues_; }
    const RGBA& cachedNSColor() const { return cachedNSColor_; }
    const RGB& cachedRGB() const { return cachedRGB_; }
    const RGB& lastRenderedRGB() const { return lastRenderedRGB_; }

    static HSV rgbToHsv(float r, float g, float b);
    // Non-finite hues read as 0.
    static RGB hsvToRgb(float h, float s, float v);

    // "h", "s" and "v" are required (their errors pass through); "intensity" is optional and
    // always reads with the range 1 to 4.
    static std::shared_ptr<ColorValue> decode(const Decoder& decoder);
    void encode(Encoder& encoder) const;

private:
    void scheduleStartUp();

    std::vector<Subscription> cancellables_;
    std::shared_ptr<FloatValue> h_;
    std::shared_ptr<FloatValue> s_;
    std::shared_ptr<FloatValue> v_;
    std::shared_ptr<FloatValue> intensity_;
    RGB cachedISFRGB_;
    HSV cachedValues_;
    RGBA cachedNSColor_;
    RGB cachedRGB_;
    RGB lastRenderedRGB_{-1, -1, -1};
};

template <>
struct Coding<ColorValue> {
    static std::string typeName() { return "ColorValue"; }
    static std::shared_ptr<ColorValue> decode(const Decoder& decoder) { return ColorValue::decode(decoder); }
    static void encode(Encoder& encoder, const ColorValue& value) { value.encode(encoder); }
};

}  // namespace quillora
