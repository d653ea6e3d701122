#include "model/project/RenderSize.h"

#include "platform/coding/Codable.h"

namespace quillora {
namespace {

struct Step {
    RenderSize::Size size;
    std::string_view rawValue;
    int width;
    int height;  // at 16:9
};

constexpr Step steps[] = {
    {RenderSize::Size::size80, "80 x 45", 80, 45},
    {RenderSize::Size::size160, "160 x 90", 160, 90},
    {RenderSize::Size::size320, "320 x 180", 320, 180},
    {RenderSize::Size::size640, "640 x 360", 640, 360},
    {RenderSize::Size::size960, "960 x 540", 960, 540},
    {RenderSize::Size::size1280, "1280 x 720", 1280, 720},
    {RenderSize::Size::size1440, "1440 x 810", 1440, 810},
    {RenderSize::Size::size1920, "1920 x 1080", 1920, 1080},
    // Thin spaces (U+2009) around a capital X: the form files carry, fifteen bytes.
    {RenderSize::Size::size4K, "3840\xE2\x80\x89X\xE2\x80\x89" "2160", 3840, 2160},
};

const Step& stepOf(RenderSize::Size size) {
    for (const Step& step : steps)
        if (step.size == size) return step;
    return steps[5];
}

// The short sides of the 16:10, 4:3 and 4:5 families: single precision, truncated.
double shortSide(int width, float factor, bool divide) {
    float value = divide ? static_cast<float>(width) / factor : static_cast<float>(width) * factor;
    return static_cast<double>(static_cast<int>(value));
}

template <class Enum>
Enum decodeRawValue(const Decoder& decoder, const char* typeName,
                    std::optional<Enum> (*fromRawValue)(std::string_view)) {
    std::string text = decoder.singleValueContainer().decode<std::string>();
    if (auto value = fromRawValue(text)) return *value;
    throw DecodingError::dataCorrupted(decoder,
                                       std::string("Cannot initialize ") + typeName + " from invalid String value " + text);
}

}  // namespace

std::string_view RenderSize::rawValue(AspectRatio aspectRatio) {
    switch (aspectRatio) {
        case AspectRatio::square: return "1:1";
        case AspectRatio::landscape: return "16:9";
        case AspectRatio::sixteenTen: return "16:10";
        case AspectRatio::portrait: return "9:16";
        case AspectRatio::fourthirdPortrait: return "3:4";
        case AspectRatio::fourthirdLandscape: return "4:3";
        case AspectRatio::fourFivePortrait: return "4:5";
        case AspectRatio::fourFiveLandscape: return "5:4";
    }
    return "1:1";
}

std::string_view RenderSize::rawValue(Size size) { return stepOf(size).rawValue; }

std::optional<RenderSize::AspectRatio> RenderSize::aspectRatioFromRawValue(std::string_view text) {
    for (AspectRatio aspectRatio : allAspectRatios)
        if (rawValue(aspectRatio) == text) return aspectRatio;
    return std::nullopt;
}

std::optional<RenderSize::Size> RenderSize::sizeFromRawValue(std::string_view text) {
    for (const Step& step : steps)
        if (step.rawValue == text) return step.size;
    return std::nullopt;
}

RenderSize::PixelSize RenderSize::dimensions(AspectRatio aspectRatio, Size renderSize) {
    const Step& step = stepOf(renderSize);
    double width = step.width;
    double height = step.height;
    switch (aspectRatio) {
        case AspectRatio::square: return {width, width};
        case AspectRatio::landscape: return {width, height};
        case AspectRatio::sixteenTen: return {width, shortSide(step.width, 1.6f, true)};
        case AspectRatio::portrait: return {height, width};
        case AspectRatio::fourthirdPortrait: return {shortSide(step.width, 0.75f, false), width};
        case AspectRatio::fourthirdLandscape: return {width, shortSide(step.width, 0.75f, false)};
        case AspectRatio::fourFivePortrait: return {shortSide(step.width, 0.8f, false), width};
        case AspectRatio::fourFiveLandscape: return {width, shortSide(step.width, 0.8f, false)};
    }
    return {width, width};
}

RenderSize::RenderSize() : RenderSize(Size::size1280, AspectRatio::square) {}

RenderSize::RenderSize(Size renderSize, AspectRatio aspectRatio)
    : size_(dimensions(aspectRatio, renderSize)), renderSize_(renderSize), aspectRatio_(aspectRatio) {}

void RenderSize::setRenderSize(Size renderSize) {
    renderSize_ = renderSize;
    customSize_.reset();
    size_ = dimensions(aspectRatio_, renderSize_);
}

void RenderSize::setAspectRatio(AspectRatio aspectRatio) {
    aspectRatio_ = aspectRatio;
    customSize_.reset();
    size_ = dimensions(aspectRatio_, renderSize_);
}

void RenderSize::setCustomSize(double width, double height) {
    customSize_ = PixelSize{width, height};
    size_ = *customSize_;
}

size_t RenderSize::hash() const {
    size_t seed = 0;
    auto combine = [&seed](size_t value) { seed ^= value + 0x9E3779B97F4A7C15ull + (seed << 6) + (seed >> 2); };
    combine(std::hash<double>()(size_.width));
    combine(std::hash<double>()(size_.height));
    combine(static_cast<size_t>(renderSize_));
    combine(static_cast<size_t>(aspectRatio_));
    return seed;
}

RenderSize::PixelSize RenderSize::PixelSize::decode(const Decoder& decoder) {
    auto container = decoder.unkeyedContainer();
    PixelSize size{container.decode<double>(), container.decode<double>()};
    if (!container.isAtEnd())
        throw DecodingError::dataCorrupted(
            container, "Expected two numbers (width, height) but found " + std::to_string(container.count()) + ".");
    return size;
}

void RenderSize::PixelSize::encode(Encoder& encoder) const {
    auto container = encoder.unkeyedContainer();
    container.encode(width);
    container.encode(height);
}

RenderSize RenderSize::decode(const Decoder& decoder) {
    auto container = decoder.container();
    RenderSize value;
    value.size_ = container.decode<PixelSize>("size");
    value.customSize_ = container.decodeIfPresent<PixelSize>("customSize");
    value.renderSize_ = container.decode<Size>("renderSize");
    value.aspectRatio_ = container.decode<AspectRatio>("aspectRatio");
    return value;
}

void RenderSize::encode(Encoder& encoder) const {
    auto container = encoder.container();
    container.encode("size", size_);
    container.encodeIfPresent("customSize", customSize_);
    container.encode("renderSize", renderSize_);
    container.encode("aspectRatio", aspectRatio_);
}

RenderSize::AspectRatio Coding<RenderSize::AspectRatio>::decode(const Decoder& decoder) {
    return decodeRawValue<RenderSize::AspectRatio>(decoder, "AspectRatio", &RenderSize::aspectRatioFromRawValue);
}

void Coding<RenderSize::AspectRatio>::encode(Encoder& encoder, RenderSize::AspectRatio aspectRatio) {
    encoder.singleValueContainer().encode(RenderSize::rawValue(aspectRatio));
}

RenderSize::Size Coding<RenderSize::Size>::decode(const Decoder& decoder) {
    return decodeRawValue<RenderSize::Size>(decoder, "Size", &RenderSize::sizeFromRawValue);
}

void Coding<RenderSize::Size>::encode(Encoder& encoder, RenderSize::Size size) {
    encoder.singleValueContainer().encode(RenderSize::rawValue(size));
}

}  // namespace quillora
