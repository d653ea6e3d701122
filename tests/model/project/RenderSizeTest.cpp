#include "model/project/RenderSize.h"

#include <gtest/gtest.h>

#include "platform/coding/JSONCoding.h"

namespace quillora {
namespace {

using AspectRatio = RenderSize::AspectRatio;
using Size = RenderSize::Size;
using PixelSize = RenderSize::PixelSize;

TEST(RenderSizeTest, DimensionsOfEveryPreset) {
    // Per step: W, the 16:9 height, W / 1.6, W × 0.75, W × 0.8.
    struct Row {
        Size size;
        double w, h, sixteenTen, threeQuarters, fourFifths;
    };
    const Row rows[] = {
        {Size::size80, 80, 45, 50, 60, 64},           {Size::size160, 160, 90, 100, 120, 128},
        {Size::size320, 320, 180, 200, 240, 256},     {Size::size640, 640, 360, 400, 480, 512},
        {Size::size960, 960, 540, 600, 720, 768},     {Size::size1280, 1280, 720, 800, 960, 1024},
        {Size::size1440, 1440, 810, 900, 1080, 1152}, {Size::size1920, 1920, 1080, 1200, 1440, 1536},
        {Size::size4K, 3840, 2160, 2400, 2880, 3072},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(RenderSize::rawValue(r.size)));
        const std::pair<AspectRatio, PixelSize> expected[] = {
            {AspectRatio::square, {r.w, r.w}},
            {AspectRatio::landscape, {r.w, r.h}},
            {AspectRatio::sixteenTen, {r.w, r.sixteenTen}},
            {AspectRatio::portrait, {r.h, r.w}},
            {AspectRatio::fourthirdPortrait, {r.threeQuarters, r.w}},
            {AspectRatio::fourthirdLandscape, {r.w, r.threeQuarters}},
            {AspectRatio::fourFivePortrait, {r.fourFifths, r.w}},
            {AspectRatio::fourFiveLandscape, {r.w, r.fourFifths}},
        };
        for (const auto& [ratio, size] : expected) {
            EXPECT_EQ(RenderSize::dimensions(ratio, r.size), size) << RenderSize::rawValue(ratio);
            EXPECT_EQ(RenderSize(r.size, ratio).size(), size);
        }
    }
}

TEST(RenderSizeTest, RawValues) {
    std::string_view fourK = RenderSize::rawValue(Size::size4K);
    EXPECT_EQ(fourK, "3840\u2009X\u20092160");
    EXPECT_EQ(fourK.size(), 15u);
    EXPECT_EQ(RenderSize::rawValue(Size::size80), "80 x 45");
    EXPECT_EQ(RenderSize::rawValue(AspectRatio::fourthirdPortrait), "3:4");
    EXPECT_EQ(RenderSize::rawValue(AspectRatio::fourFiveLandscape), "5:4");
    for (Size size : RenderSize::allSizes) EXPECT_EQ(RenderSize::sizeFromRawValue(RenderSize::rawValue(size)), size);
    for (AspectRatio ratio : RenderSize::allAspectRatios)
        EXPECT_EQ(RenderSize::aspectRatioFromRawValue(RenderSize::rawValue(ratio)), ratio);
    for (const char* wrong : {"3840 X 2160", "3840 x 2160", "80x45", "80 X 45", ""})
        EXPECT_EQ(RenderSize::sizeFromRawValue(wrong), std::nullopt) << wrong;
    EXPECT_EQ(RenderSize::aspectRatioFromRawValue("16/9"), std::nullopt);
}

TEST(RenderSizeTest, AssignmentsKeepTheInvariant) {
    RenderSize value;
    EXPECT_EQ(value.size(), (PixelSize{1280, 1280}));
    EXPECT_EQ(value.renderSize(), Size::size1280);
    EXPECT_EQ(value.aspectRatio(), AspectRatio::square);
    EXPECT_FALSE(value.hasCustomSize());

    value.setCustomSize(1000, 500);
    EXPECT_TRUE(value.hasCustomSize());
    EXPECT_EQ(value.size(), (PixelSize{1000, 500}));
    EXPECT_EQ(value.renderSize(), Size::size1280);
    value.setAspectRatio(AspectRatio::square);  // the same ratio still drops the custom size
    EXPECT_FALSE(value.hasCustomSize());
    EXPECT_EQ(value.size(), (PixelSize{1280, 1280}));

    value.setCustomSize(10, 20);
    value.setRenderSize(Size::size4K);
    EXPECT_EQ(value.size(), (PixelSize{3840, 3840}));
    EXPECT_FALSE(value.hasCustomSize());

    // Direct assignments change nothing else.
    value.setSize({1, 2});
    EXPECT_EQ(value.renderSize(), Size::size4K);
    EXPECT_FALSE(value.hasCustomSize());
    value.assignCustomSize(PixelSize{3, 4});
    EXPECT_EQ(value.size(), (PixelSize{1, 2}));
}

TEST(RenderSizeTest, EqualityAndHash) {
    RenderSize preset(Size::size1920, AspectRatio::landscape);
    RenderSize custom = preset;
    custom.assignCustomSize(PixelSize{1920, 1080});
    EXPECT_NE(preset, custom);
    EXPECT_EQ(std::hash<RenderSize>()(preset), std::hash<RenderSize>()(custom));
    RenderSize other = custom;
    EXPECT_EQ(other, custom);
    other.assignCustomSize(PixelSize{1920, 1081});
    EXPECT_NE(other, custom);
    EXPECT_NE(std::hash<RenderSize>()(preset), std::hash<RenderSize>()(RenderSize(Size::size1920, AspectRatio::portrait)));
}

TEST(RenderSizeTest, StoredFormRoundTrips) {
    RenderSize preset(Size::size1920, AspectRatio::landscape);
    EXPECT_EQ(encodeToBytes(preset), R"({"aspectRatio":"16:9","renderSize":"1920 x 1080","size":[1920,1080]})");
    RenderSize fourK(Size::size4K, AspectRatio::fourFiveLandscape);
    std::string bytes = encodeToBytes(fourK);
    EXPECT_NE(bytes.find("\"3840\xE2\x80\x89X\xE2\x80\x89" "2160\""), std::string::npos);

    RenderSize custom(Size::size640, AspectRatio::portrait);
    custom.setCustomSize(1000.5, 333);
    for (const RenderSize& value : {preset, fourK, custom, RenderSize()})
        EXPECT_EQ(decodeFromBytes<RenderSize>(encodeToBytes(value)), value);
    EXPECT_NE(encodeToBytes(custom).find(R"("customSize":[1000.5,333])"), std::string::npos);

    // The stored size is taken as stored.
    auto stored = decodeFromBytes<RenderSize>(R"({"size":[10,10],"renderSize":"80 x 45","aspectRatio":"1:1"})");
    EXPECT_EQ(stored.size(), (PixelSize{10, 10}));
    EXPECT_FALSE(stored.hasCustomSize());
}

TEST(RenderSizeTest, DecodingIsStrict) {
    struct Case {
        const char* stored;
        DecodingError::Kind kind;
        const char* path;
    };
    using Kind = DecodingError::Kind;
    const Case cases[] = {
        {R"({"size":[1,1],"renderSize":"3840 X 2160","aspectRatio":"1:1"})", Kind::dataCorrupted, "renderSize"},
        {R"({"size":[1,1],"renderSize":"3840 x 2160","aspectRatio":"1:1"})", Kind::dataCorrupted, "renderSize"},
        {R"({"size":[1,1],"renderSize":"80 x 45","aspectRatio":"2:1"})", Kind::dataCorrupted, "aspectRatio"},
        {R"({"renderSize":"80 x 45","aspectRatio":"1:1"})", Kind::keyNotFound, ""},
        {R"({"size":[1,1],"aspectRatio":"1:1"})", Kind::keyNotFound, ""},
        {R"({"size":[1,1],"renderSize":"80 x 45"})", Kind::keyNotFound, ""},
        {R"({"size":[1],"renderSize":"80 x 45","aspectRatio":"1:1"})", Kind::valueNotFound, "size[1]"},
        {R"({"size":[1,2,3],"renderSize":"80 x 45","aspectRatio":"1:1"})", Kind::dataCorrupted, "size"},
        {R"({"size":["1",2],"renderSize":"80 x 45","aspectRatio":"1:1"})", Kind::typeMismatch, "size[0]"},
        {R"({"size":{"width":1,"height":2},"renderSize":"80 x 45","aspectRatio":"1:1"})", Kind::typeMismatch,
         "size"},
        {R"({"size":[1,1],"customSize":[1],"renderSize":"80 x 45","aspectRatio":"1:1"})", Kind::valueNotFound,
         "customSize[1]"},
    };
    for (const Case& c : cases) {
        try {
            decodeFromBytes<RenderSize>(c.stored);
            ADD_FAILURE() << c.stored;
        } catch (const DecodingError& error) {
            EXPECT_EQ(error.kind(), c.kind) << c.stored << ": " << error.what();
            EXPECT_EQ(codingPathDescription(error.codingPath()), c.path) << c.stored;
        }
    }
    try {
        decodeFromBytes<RenderSize>(R"({"size":[1,1],"renderSize":"3840 x 2160","aspectRatio":"1:1"})");
    } catch (const DecodingError& error) {
        EXPECT_EQ(error.debugDescription(), "Cannot initialize Size from invalid String value 3840 x 2160");
    }
}

}  // namespace
}  // namespace quillora
