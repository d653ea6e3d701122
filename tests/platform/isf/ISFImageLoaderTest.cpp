#include "platform/isf/ISFImageLoader.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include "tests/platform/isf/ISFTestImages.h"

namespace quillora::isf {
namespace {

const std::filesystem::path kFixtures = std::filesystem::path(QUILLORA_FIXTURES_DIR) / "isf";

class ISFImageLoaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "isfimage-XXXXXX").string();
        folder_ = mkdtemp(pattern.data());
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }
    std::filesystem::path folder_;
};

TEST_F(ISFImageLoaderTest, DecodesTheGreyscaleLZWTiffOfTheConformanceSet) {
    auto image = ISFImageLoader::load(kFixtures / "tests/Hexagon.tiff");
    ASSERT_TRUE(image.ok()) << image.error;
    EXPECT_EQ(image.width, 400);
    EXPECT_EQ(image.height, 400);
    ASSERT_EQ(image.pixels.size(), 400u * 400u * 4u);
    bool sawDark = false, sawLight = false;
    for (size_t i = 0; i < image.pixels.size(); i += 4) {
        EXPECT_EQ(image.pixels[i], image.pixels[i + 1]);
        EXPECT_EQ(image.pixels[i], image.pixels[i + 2]);
        EXPECT_EQ(image.pixels[i + 3], 255);
        sawDark |= image.pixels[i] < 64;
        sawLight |= image.pixels[i] > 192;
        if (sawDark && sawLight) break;
    }
    EXPECT_TRUE(sawDark && sawLight);
}

TEST_F(ISFImageLoaderTest, PNGRowsComeOutInGLOrder) {
    // Top row red, bottom row blue.
    const unsigned char pixels[] = {255, 0, 0, 255, 255, 0, 0, 255, 0, 0, 255, 255, 0, 0, 255, 255};
    auto path = folder_ / "two.png";
    ASSERT_TRUE(stbi_write_png(path.c_str(), 2, 2, 4, pixels, 8));
    auto image = ISFImageLoader::load(path);
    ASSERT_TRUE(image.ok()) << image.error;
    EXPECT_EQ(image.pixels[0], 0);  // GL row 0 is the bottom: blue
    EXPECT_EQ(image.pixels[2], 255);
    EXPECT_EQ(image.pixels[8], 255);  // row 1: red
}

TEST_F(ISFImageLoaderTest, BrokenOrMissingFilesGiveErrors) {
    std::ofstream(folder_ / "garbage.png") << "not an image at all";
    std::ofstream(folder_ / "truncated.tiff", std::ios::binary) << std::string("II*\0\x08\0\0\0", 8);
    for (const char* name : {"garbage.png", "truncated.tiff", "missing.jpg"}) {
        auto image = ISFImageLoader::load(folder_ / name);
        EXPECT_FALSE(image.ok()) << name;
        EXPECT_NE(image.error.find(name), std::string::npos) << image.error;
    }
}

TEST_F(ISFImageLoaderTest, DimensionsComeFromTheHeaderWithoutDecoding) {
    testing::writeUndecodablePNG(folder_ / "header.png", 300, 200);
    testing::writeSolidPPM(folder_ / "small.ppm", 5, 3, {1, 2, 3});
    std::ofstream(folder_ / "garbage.png") << "not an image at all";
    std::ofstream(folder_ / "huge.ppm", std::ios::binary) << "P6\n20000 2\n255\n";
    struct Case {
        const char* name;
        int width;
        int height;
        const char* error;  // null: the size is read
    };
    const Case cases[] = {
        {"header.png", 300, 200, nullptr},
        {"small.ppm", 5, 3, nullptr},
        {"garbage.png", 0, 0, "cannot decode"},
        {"huge.ppm", 0, 0, "16384×16384"},
        {"missing.png", 0, 0, "file not found"},
    };
    for (const Case& c : cases) {
        ISFImageLoader::Dimensions d = ISFImageLoader::dimensions(folder_ / c.name);
        if (!c.error) {
            ASSERT_TRUE(d.ok()) << c.name << ": " << d.error;
            EXPECT_EQ(d.width, c.width) << c.name;
            EXPECT_EQ(d.height, c.height) << c.name;
        } else {
            EXPECT_FALSE(d.ok()) << c.name;
            EXPECT_NE(d.error.find(c.error), std::string::npos) << d.error;
        }
    }
    EXPECT_TRUE(ISFImageLoader::dimensions(kFixtures / "tests/Hexagon.tiff").ok());
    EXPECT_FALSE(ISFImageLoader::load(folder_ / "header.png").ok());
}

}  // namespace
}  // namespace quillora::isf
