#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/coding/CodingFwd.h"

namespace quillora {

// The pixel resolution something renders at: a preset (a size step and an aspect ratio) or a
// custom width and height. Invariant: without a custom size, size() is dimensions() of the
// preset; with one, size() equals it. Assigning the step or the ratio returns to the preset.
class RenderSize {
public:
    struct PixelSize {
        double width = 0;
        double height = 0;

        // Stored as [width, height]; exactly two numbers.
        static PixelSize decode(const Decoder& decoder);
        void encode(Encoder& encoder) const;
        friend bool operator==(const PixelSize&, const PixelSize&) = default;
    };

    enum class AspectRatio {
        square,
        landscape,
        sixteenTen,
        portrait,
        fourthirdPortrait,
        fourthirdLandscape,
        fourFivePortrait,
        fourFiveLandscape,
    };
    static constexpr AspectRatio allAspectRatios[] = {
        AspectRatio::square,           AspectRatio::landscape,          AspectRatio::sixteenTen,
        AspectRatio::portrait,         AspectRatio::fourthirdPortrait,  AspectRatio::fourthirdLandscape,
        AspectRatio::fourFivePortrait, AspectRatio::fourFiveLandscape,
    };

    // The size step; its raw value names the 16:9 size at that step.
    enum class Size { size80, size160, size320, size640, size960, size1280, size1440, size1920, size4K };
    static constexpr Size allSizes[] = {Size::size80,   Size::size160,  Size::size320,
                                        Size::size640,  Size::size960,  Size::size1280,
                                        Size::size1440, Size::size1920, Size::size4K};

    // "1:1", "16:9", ...; "80 x 45", ..., and for 4K "3840", THIN SPACE, "X", THIN SPACE, "2160".
    static std::string_view rawValue(AspectRatio aspectRatio);
    static std::string_view rawValue(Size size);
    // Exact matches only.
    static std::optional<AspectRatio> aspectRatioFromRawValue(std::string_view rawValue);
    static std::optional<Size> sizeFromRawValue(std::string_view rawValue);

    // The preset's pixel size; the base width of the step is always the long side.
    static PixelSize dimensions(AspectRatio aspectRatio, Size renderSize);

    // 1280 × 1280: size1280, square, no custom size.
    RenderSize();
    RenderSize(Size renderSize, AspectRatio aspectRatio);

    const PixelSize& size() const { return size_; }
    // Direct assignment: changes no other field.
    void setSize(PixelSize size) { size_ = size; }

    const std::optional<PixelSize>& customSize() const { return customSize_; }
    // Direct assignment: changes no other field (setCustomSize also sets size).
    void assignCustomSize(std::optional<PixelSize> customSize) { customSize_ = customSize; }

    Size renderSize() const { return renderSize_; }
    // Every assignment, the same value included, drops the custom size and recomputes size.
    void setRenderSize(Size renderSize);

    AspectRatio aspectRatio() const { return aspectRatio_; }
    void setAspectRatio(AspectRatio aspectRatio);

    // Sets the custom size and size; the step and the ratio keep their values.
    void setCustomSize(double width, double height);
    bool hasCustomSize() const { return customSize_.has_value(); }

    friend bool operator==(const RenderSize&, const RenderSize&) = default;
    // Combines size (width, then height), the step and the ratio; not the custom size.
    size_t hash() const;

    // Keys "size", "customSize" (only when present), "renderSize", "aspectRatio". Strict: a
    // missing key, a size that is not two numbers or an unknown raw value fails; the stored
    // size is taken as stored.
    static RenderSize decode(const Decoder& decoder);
    void encode(Encoder& encoder) const;

private:
    PixelSize size_;
    std::optional<PixelSize> customSize_;
    Size renderSize_;
    AspectRatio aspectRatio_;
};

template <>
struct Coding<RenderSize::AspectRatio> {
    static std::string typeName() { return "AspectRatio"; }
    static RenderSize::AspectRatio decode(const Decoder& decoder);
    static void encode(Encoder& encoder, RenderSize::AspectRatio aspectRatio);
};

template <>
struct Coding<RenderSize::Size> {
    static std::string typeName() { return "Size"; }
    static RenderSize::Size decode(const Decoder& decoder);
    static void encode(Encoder& encoder, RenderSize::Size size);
};

}  // namespace quillora

template <>
struct std::hash<quillora::RenderSize> {
    size_t operator()(const quillora::RenderSize& value) const noexcept { return value.hash(); }
};
