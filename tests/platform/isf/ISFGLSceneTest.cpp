#include "platform/isf/ISFGLScene.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <fstream>
#include <functional>

#include "platform/coding/StoredLimits.h"
#include "platform/files/TemporaryFolder.h"
#include "platform/gpu/ContextFamily.h"
#include "platform/gpu/GLScene.h"
#include "platform/gpu/Texture.h"
#include "platform/isf/ISFAttrib.h"
#include "platform/isf/ISFDoc.h"
#include "platform/isf/ISFImageLoader.h"
#include "tests/platform/isf/ISFTestImages.h"
#include "tests/support/HeadlessGL.h"

namespace quillora::isf {
namespace {

using Pixel = std::array<int, 4>;
const std::filesystem::path kFixtures = std::filesystem::path(QUILLORA_FIXTURES_DIR) / "isf";

class ISFGLSceneTest : public testing::HeadlessGL {
protected:
    std::unique_ptr<ISFGLScene> scene(const std::filesystem::path& file) {
        auto s = makeScene();
        s->useFile(file);
        EXPECT_TRUE(s->programReady()) << file << "\n" << errors(*s);
        return s;
    }
    std::unique_ptr<ISFGLScene> sceneFromSource(const std::string& source) {
        auto s = makeScene();
        s->useSource(source);
        EXPECT_TRUE(s->programReady()) << errors(*s);
        return s;
    }
    static std::unique_ptr<ISFGLScene> makeScene() {
        return std::make_unique<ISFGLScene>(gpu::ContextFamily::root(), *gpu::GLScene::defaultPixelFormat());
    }
    static std::string errors(const ISFGLScene& s) {
        std::string text;
        for (auto& [key, value] : s.errDict()) text += key + ": " + value + "\n";
        return text;
    }
    // An 8-bit image whose pixels come from colour(x, y), y counted from the bottom.
    static std::shared_ptr<gpu::ImageBuffer> image(int width, int height,
                                                   const std::function<Pixel(int, int)>& colour) {
        auto texture = gpu::Texture::create(width, height, gpu::PixelFormat::RGBA8);
        std::vector<std::uint8_t> pixels(static_cast<size_t>(width * height * 4));
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                Pixel p = colour(x, y);
                for (int c = 0; c < 4; ++c)
                    pixels[static_cast<size_t>((y * width + x) * 4 + c)] =
                        static_cast<std::uint8_t>(p[static_cast<size_t>(c)]);
            }
        texture->upload(std::span<const std::uint8_t>(pixels));
        return gpu::ImageBuffer::make(std::move(*texture));
    }
    static std::shared_ptr<gpu::ImageBuffer> gradient(int width = 32, int height = 32) {
        return image(width, height, [&](int x, int y) {
            return Pixel{x * 255 / (width - 1), y * 255 / (height - 1), 100, 255};
        });
    }
    static std::shared_ptr<gpu::ImageBuffer> solid(Pixel p, int width = 32, int height = 32) {
        return image(width, height, [p](int, int) { return p; });
    }
    static Pixel pixel(const gpu::ImageBuffer& buffer, int x, int y) {
        auto data = buffer.texture().readPixels();
        size_t i = static_cast<size_t>((y * buffer.width() + x) * 4);
        return {data[i], data[i + 1], data[i + 2], data[i + 3]};
    }
    // The texel's channels (a one-channel texture gives its value and zeros).
    static std::array<float, 4> floats(const gpu::ImageBuffer& buffer, int x, int y) {
        auto data = buffer.texture().readFloats();
        size_t channels = static_cast<size_t>(gpu::channelCount(buffer.pixelFormat()));
        size_t i = static_cast<size_t>(y * buffer.width() + x) * channels;
        std::array<float, 4> texel{};
        for (size_t c = 0; c < channels && c < 4; ++c) texel[c] = data.at(i + c);
        return texel;
    }
    static void expectNear(Pixel actual, Pixel expected, int tolerance, const std::string& what) {
        for (size_t c = 0; c < 4; ++c) EXPECT_NEAR(actual[c], expected[c], tolerance) << what << " channel " << c;
    }
    std::shared_ptr<gpu::ImageBuffer> render(ISFGLScene& s, int width = 32, int height = 32, double time = 0.0,
                                             ISFGLScene::PassDict* passes = nullptr) {
        auto out = s.allocAndRenderToBufferSized({static_cast<double>(width), static_cast<double>(height)}, false, time,
                                                 passes);
        EXPECT_TRUE(out);
        return out;
    }
};

TEST_F(ISFGLSceneTest, FunctionalityShaderRendersOpaqueRed) {
    auto s = scene(kFixtures / "tests/Test-Functionality.fs");
    auto out = render(*s, 16, 8);
    ASSERT_TRUE(out);
    EXPECT_EQ(out->width(), 16);
    EXPECT_EQ(out->height(), 8);
    for (auto [x, y] : {std::pair{0, 0}, {15, 7}, {8, 4}}) EXPECT_EQ(pixel(*out, x, y), (Pixel{255, 0, 0, 255}));
}

TEST_F(ISFGLSceneTest, EveryImageLookupShowsTheInputImage) {
    auto input = gradient();
    for (const char* file :
         {"Test-IMG_PIXEL.fs", "Test-IMG_NORM_PIXEL.fs", "Test-IMG_THIS_PIXEL.fs", "Test-IMG_THIS_NORM_PIXEL.fs"}) {
        auto s = scene(kFixtures / "tests" / file);
        s->setFilterInputImageBuffer(input);
        auto out = render(*s);
        for (auto [x, y] : {std::pair{0, 0}, {31, 0}, {5, 27}, {31, 31}})
            expectNear(pixel(*out, x, y), pixel(*input, x, y), 1,
                       std::string(file) + " at " + std::to_string(x) + "," + std::to_string(y));
    }
}

TEST_F(ISFGLSceneTest, ImageLookupsHonourSourceRectFlipAndSize) {
    auto s = scene(kFixtures / "tests/Test-IMG_PIXEL.fs");
    // A flipped image stores its top row first; the shader still sees it upright.
    auto flipped = image(32, 32, [](int, int y) { return Pixel{y < 16 ? 255 : 0, 0, 0, 255}; });
    flipped->setFlipped(true);
    s->setFilterInputImageBuffer(flipped);
    auto out = render(*s);
    EXPECT_EQ(pixel(*out, 4, 28)[0], 255);
    EXPECT_EQ(pixel(*out, 4, 3)[0], 0);

    // Only the right half of this texture is the image.
    auto halves = image(64, 32, [](int x, int) { return x < 32 ? Pixel{0, 0, 255, 255} : Pixel{0, 255, 0, 255}; });
    halves->setSrcRect({32, 0, 32, 32});
    s->setFilterInputImageBuffer(halves);
    out = render(*s);
    EXPECT_EQ(pixel(*out, 1, 1), (Pixel{0, 255, 0, 255}));

    // A smaller image is stretched over the output by the normalised lookups.
    auto sampler = scene(kFixtures / "tests/Test-IMG_THIS_NORM_PIXEL.fs");
    auto small = image(2, 2, [](int x, int) { return x == 0 ? Pixel{255, 0, 0, 255} : Pixel{0, 0, 255, 255}; });
    sampler->setFilterInputImageBuffer(small);
    out = render(*sampler, 64, 64);
    EXPECT_EQ(pixel(*out, 2, 30), (Pixel{255, 0, 0, 255}));
    EXPECT_EQ(pixel(*out, 61, 30), (Pixel{0, 0, 255, 255}));
}

TEST_F(ISFGLSceneTest, BoolAndEventInputs) {
    auto input = solid({10, 20, 30, 255});
    auto flag = scene(kFixtures / "tests/Test-Bool.fs");
    flag->setFilterInputImageBuffer(input);
    EXPECT_EQ(pixel(*render(*flag), 3, 3), (Pixel{255, 255, 255, 255}));  // default true
    flag->setValueForInputKey(ISFVal::makeBool(false), "flashToggle");
    EXPECT_EQ(pixel(*render(*flag), 3, 3), (Pixel{10, 20, 30, 255}));

    auto event = scene(kFixtures / "tests/Test-Event.fs");
    event->setFilterInputImageBuffer(input);
    EXPECT_EQ(pixel(*render(*event), 3, 3), (Pixel{10, 20, 30, 255}));
    event->setValueForInputKey(ISFVal::makeBool(true), "flashEvent");
    EXPECT_EQ(pixel(*render(*event), 3, 3), (Pixel{255, 255, 255, 255}));
    EXPECT_EQ(pixel(*render(*event), 3, 3), (Pixel{10, 20, 30, 255}));  // true for one frame only
}

TEST_F(ISFGLSceneTest, FloatAndColorInputsSetTheThreshold) {
    auto grey = solid({120, 120, 120, 255});
    auto threshold = scene(kFixtures / "tests/Test-Float.fs");
    threshold->setFilterInputImageBuffer(grey);
    EXPECT_EQ(pixel(*render(*threshold), 1, 1), (Pixel{0, 0, 0, 255}));  // luma 0.47 is below the default 0.5
    threshold->setValueForInputKey(ISFVal::makeFloat(0.4), "level");
    EXPECT_EQ(pixel(*render(*threshold), 1, 1), (Pixel{120, 120, 120, 255}));

    auto colors = scene(kFixtures / "tests/Test-Color.fs");
    colors->setFilterInputImageBuffer(grey);
    colors->setValueForInputKey(ISFVal::makeFloat(0.9), "level");
    EXPECT_EQ(pixel(*render(*colors), 1, 1), (Pixel{255, 255, 255, 255}));  // highColor
    colors->setValueForInputKey(ISFVal::makeFloat(0.1), "level");
    EXPECT_EQ(pixel(*render(*colors), 1, 1), (Pixel{0, 0, 255, 255}));  // lowColor
    colors->setValueForInputKey(ISFVal::makeColor(1, 0, 0, 1), "lowColor");
    EXPECT_EQ(pixel(*render(*colors), 1, 1), (Pixel{255, 0, 0, 255}));
}

TEST_F(ISFGLSceneTest, LongInputValuesPickTheChannel) {
    auto s = scene(kFixtures / "tests/Test-Long.fs");
    s->setFilterInputImageBuffer(solid({200, 100, 50, 255}));
    EXPECT_EQ(pixel(*render(*s), 0, 0), (Pixel{100, 100, 100, 255}));  // DEFAULT 1: green
    auto attrib = s->attribForInputKey("longInputIsPopUpButton");
    const std::array<int, 3> expected = {200, 100, 50};
    for (int index = 0; index < 3; ++index) {
        s->setValueForInputKey(ISFVal::makeLong(attrib->valueForLabelIndex(index)), "longInputIsPopUpButton");
        EXPECT_EQ(pixel(*render(*s), 0, 0)[0], expected[static_cast<size_t>(index)])
            << attrib->labelArray()[static_cast<size_t>(index)];
    }
}

TEST_F(ISFGLSceneTest, PointInputMarksItsLocation) {
    auto s = scene(kFixtures / "tests/Test-Point.fs");
    s->setFilterInputImageBuffer(solid({0, 0, 0, 255}, 64, 64));
    s->setValueForInputKey(ISFVal::makePoint2D(40, 20), "location");
    auto out = render(*s, 64, 64);
    EXPECT_EQ(pixel(*out, 40, 20), (Pixel{255, 255, 255, 255}));
    EXPECT_EQ(pixel(*out, 10, 50), (Pixel{0, 0, 0, 255}));
}

TEST_F(ISFGLSceneTest, SamplerAveragesTwoImageInputs) {
    auto s = scene(kFixtures / "tests/Test-Sampler.fs");
    s->setFilterInputImageBuffer(solid({200, 0, 0, 255}));
    s->setBufferForInputImageKey(solid({0, 100, 0, 255}, 8, 8), "blendImage");
    expectNear(pixel(*render(*s), 5, 5), {100, 50, 0, 255}, 1, "average");
}

TEST_F(ISFGLSceneTest, ImportedImageIsLoadedAndBlended) {
    auto s = scene(kFixtures / "tests/Test-ImportedImage.fs");
    s->setFilterInputImageBuffer(solid({0, 0, 0, 255}, 400, 400));
    auto out = render(*s, 400, 400);
    auto hexagon = ISFImageLoader::load(kFixtures / "tests/Hexagon.tiff");
    ASSERT_TRUE(hexagon.ok());
    int differing = 0;
    for (int y = 0; y < 400; y += 23)
        for (int x = 0; x < 400; x += 19) {
            int grey = hexagon.pixels[static_cast<size_t>((y * 400 + x) * 4)];
            if (std::abs(pixel(*out, x, y)[0] - grey / 2) > 2) ++differing;
        }
    EXPECT_EQ(differing, 0);
}

TEST_F(ISFGLSceneTest, ImportedCubeMapHasSixFaces) {
    std::string pattern = (std::filesystem::temp_directory_path() / "isfcube-XXXXXX").string();
    std::filesystem::path folder = mkdtemp(pattern.data());
    const Pixel faces[6] = {{255, 0, 0, 255},   {0, 255, 0, 255},   {0, 0, 255, 255},
                            {255, 255, 0, 255}, {0, 255, 255, 255}, {255, 0, 255, 255}};
    for (int face = 0; face < 6; ++face) {
        // A 2×2 binary PPM, which the image loader reads like any other format.
        std::ofstream out(folder / ("face" + std::to_string(face) + ".ppm"), std::ios::binary);
        out << "P6\n2 2\n255\n";
        for (int i = 0; i < 4; ++i)
            for (int c = 0; c < 3; ++c) out.put(static_cast<char>(faces[face][static_cast<size_t>(c)]));
    }
    std::ofstream(folder / "cube.fs") << R"(/*{"IMPORTED": {"sky": {"TYPE": "cube",
        "PATH": ["face0.ppm", "face1.ppm", "face2.ppm", "face3.ppm", "face4.ppm", "face5.ppm"]}}}*/
void main() { gl_FragColor = isf_FragNormCoord.x < 0.5 ? textureCube(sky, vec3(1.0, 0.0, 0.0)) : texture(sky, vec3(0.0, 0.0, -1.0)); })";
    auto s = scene(folder / "cube.fs");
    auto out = render(*s, 4, 1);
    EXPECT_EQ(pixel(*out, 0, 0), faces[0]);  // +X
    EXPECT_EQ(pixel(*out, 3, 0), faces[5]);  // -Z
    std::filesystem::remove_all(folder);
}

TEST_F(ISFGLSceneTest, SecondPassReadsTheSmallFirstPass) {
    auto s = scene(kFixtures / "tests/Test-MultiPassRendering.fs");
    // Left half black, right half white: the 1/16-size first pass blurs the edge.
    s->setFilterInputImageBuffer(image(64, 64, [](int x, int) {
        return x < 32 ? Pixel{0, 0, 0, 255} : Pixel{255, 255, 255, 255};
    }));
    ISFGLScene::PassDict passes;
    auto out = render(*s, 64, 64, 0.0, &passes);
    ASSERT_TRUE(passes.count("bufferVariableNameA"));
    EXPECT_EQ(passes["bufferVariableNameA"]->width(), 4);
    EXPECT_EQ(passes["bufferVariableNameA"]->height(), 4);
    EXPECT_EQ(pixel(*out, 0, 10)[0], 0);
    EXPECT_EQ(pixel(*out, 63, 10)[0], 255);
    int edge = pixel(*out, 31, 10)[0];
    EXPECT_GT(edge, 20);
    EXPECT_LT(edge, 235);
    EXPECT_TRUE(s->bufferForTarget("bufferVariableNameA"));  // persistent
}

TEST_F(ISFGLSceneTest, PersistentBufferAccumulatesAcrossFrames) {
    auto s = scene(kFixtures / "tests/Test-PersistentBuffer.fs");
    s->setFilterInputImageBuffer(solid({255, 255, 255, 255}));
    s->setValueForInputKey(ISFVal::makeFloat(0.5), "blurAmount");
    const std::array<float, 3> expected = {0.5f, 0.75f, 0.875f};
    for (int frame = 0; frame < 3; ++frame) {
        render(*s, 32, 32, frame / 60.0);
        auto buffer = s->bufferForTarget("bufferVariableNameA");
        ASSERT_TRUE(buffer);
        EXPECT_EQ(buffer->pixelFormat(), gpu::PixelFormat::RGBA32F);
        EXPECT_NEAR(floats(*buffer, 7, 7)[0], expected[static_cast<size_t>(frame)], 1e-4) << "frame " << frame;
    }
}

TEST_F(ISFGLSceneTest, PassBuffersComeOutAtTheirExpressionsSizes) {
    for (const char* file : {"Test-PersistentBufferDifferingSizes.fs", "Test-TempBufferDifferingSizes.fs"}) {
        auto s = scene(kFixtures / "tests" / file);
        s->setFilterInputImageBuffer(gradient(160, 96));
        ISFGLScene::PassDict passes;
        auto out = render(*s, 160, 96, 0.0, &passes);
        auto buffer = passes["bufferVariableNameA"];
        ASSERT_TRUE(buffer) << file;
        EXPECT_EQ(buffer->width(), 10) << file;
        EXPECT_EQ(buffer->height(), 6) << file;
        EXPECT_EQ(out->width(), 160);
        bool persistent = std::string(file).find("Persistent") != std::string::npos;
        EXPECT_EQ(buffer->pixelFormat(), persistent ? gpu::PixelFormat::RGBA32F : gpu::PixelFormat::RGBA8);
        EXPECT_EQ(s->bufferForTarget("bufferVariableNameA") != nullptr, persistent) << file;
        passes.clear();
        render(*s, 320, 48, 0.0, &passes);
        EXPECT_EQ(passes["bufferVariableNameA"]->width(), 20) << file;
        EXPECT_EQ(passes["bufferVariableNameA"]->height(), 3) << file;
    }
}

TEST_F(ISFGLSceneTest, AudioInputCarriesTheGivenSamples) {
    auto s = scene(kFixtures / "tests/Test-Audio.fs");
    // Channel 0 draws in the top half at its value + 0.75, channel 1 in the bottom half at value + 0.25.
    s->setAudioSamplesForInputKey({std::vector<float>(256, 0.0f), std::vector<float>(256, 0.0f)}, "waveImage");
    auto out = render(*s, 64, 64);
    auto wave = s->bufferForInputImageKey("waveImage");
    ASSERT_TRUE(wave);
    EXPECT_EQ(wave->width(), 256);
    EXPECT_EQ(wave->height(), 2);
    EXPECT_NEAR(floats(*wave, 10, 0)[0], 0.5f, 1e-6);
    EXPECT_GT(pixel(*out, 10, 48)[0], 200);
    EXPECT_GT(pixel(*out, 10, 16)[0], 200);
    EXPECT_LT(pixel(*out, 10, 32)[0], 50);

    s->setAudioSamplesForInputKey({std::vector<float>(256, 0.2f), std::vector<float>(256, 0.0f)}, "waveImage");
    out = render(*s, 64, 64);
    EXPECT_NEAR(floats(*s->bufferForInputImageKey("waveImage"), 3, 0)[0], 0.6f, 1e-6);
    EXPECT_LT(pixel(*out, 10, 48)[0], 50);
    EXPECT_GT(pixel(*out, 10, 54)[0], 200);
}

TEST_F(ISFGLSceneTest, AudioFFTInputCarriesTheGivenMagnitudes) {
    auto s = scene(kFixtures / "tests/Test-AudioFFT.fs");
    s->setAudioSamplesForInputKey({std::vector<float>(64, 0.5f)}, "fftImage");
    auto out = render(*s, 32, 32);
    expectNear(pixel(*out, 16, 8), {0, 128, 230, 255}, 2, "below the magnitude: bottomColor");
    expectNear(pixel(*out, 16, 24), {0, 0, 0, 0}, 2, "above it: topColor");
    s->setAudioSamplesForInputKey({std::vector<float>(64, 0.9f)}, "fftImage");
    out = render(*s, 32, 32);
    expectNear(pixel(*out, 16, 24), {0, 128, 230, 255}, 2, "a louder spectrum reaches higher");

    // MAX asks for a number of columns; samples are resampled to it.
    auto limited = sceneFromSource(R"(/*{"INPUTS": [{"NAME": "fft", "TYPE": "audioFFT", "MAX": 4}]}*/
void main() { gl_FragColor = IMG_NORM_PIXEL(fft, isf_FragNormCoord); })");
    std::vector<float> ramp(16);
    for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = static_cast<float>(i / 4);  // 0 0 0 0 1 1 1 1 2…
    limited->setAudioSamplesForInputKey({ramp}, "fft");
    render(*limited, 4, 4);
    auto texture = limited->bufferForInputImageKey("fft");
    ASSERT_EQ(texture->width(), 4);
    for (int x = 0; x < 4; ++x) EXPECT_FLOAT_EQ(floats(*texture, x, 0)[0], static_cast<float>(x));
}

TEST_F(ISFGLSceneTest, VersionOneFilesRenderLikeTheirUpgrades) {
    auto input = gradient(64, 64);
    for (const auto& entry : std::filesystem::directory_iterator(kFixtures / "v1/vidvox-v1-era")) {
        auto v1 = scene(entry.path());
        auto v2 = scene(kFixtures / "tests" / entry.path().filename());
        for (auto* s : {v1.get(), v2.get()}) {
            s->setFilterInputImageBuffer(input);
            s->setValueForInputKey(ISFVal::makeFloat(0.5), "blurAmount");
        }
        for (int frame = 0; frame < 2; ++frame) {
            auto a = render(*v1, 64, 64, frame);
            auto b = render(*v2, 64, 64, frame);
            EXPECT_EQ(a->texture().readPixels(), b->texture().readPixels()) << entry.path();
        }
    }
}

TEST_F(ISFGLSceneTest, VersionOneBuffersAccumulateOnlyWhenPersistent) {
    auto persistent = scene(kFixtures / "v1/version1.fs");  // with its version1.vs
    auto temporary = scene(kFixtures / "v1/version1_basic.fs");
    std::array<int, 2> persistentValues{}, temporaryValues{};
    for (int frame = 0; frame < 2; ++frame) {
        // Column 4 of 100 sits where the bright stripe of xPos = 0 is partly lit.
        persistentValues[static_cast<size_t>(frame)] = pixel(*render(*persistent, 100, 10, frame), 4, 5)[0];
        temporaryValues[static_cast<size_t>(frame)] = pixel(*render(*temporary, 100, 10, frame), 4, 5)[0];
    }
    EXPECT_GT(persistentValues[0], 60);
    EXPECT_GT(persistentValues[1], persistentValues[0] + 60);
    EXPECT_EQ(temporaryValues[1], temporaryValues[0]);
}

TEST_F(ISFGLSceneTest, CompanionVertexShaderFeedsItsVaryings) {
    // The older style: varyings chosen by __VERSION__, vv_ names, corners moved in the vertex stage.
    auto s = makeScene();
    s->useSource(R"(/*{"INPUTS": [{"NAME": "inputImage", "TYPE": "image"}]}*/
#if __VERSION__ <= 120
varying vec2 shifted;
#else
in vec2 shifted;
#endif
void main() { gl_FragColor = texture2D(inputImage, shifted); })",
                 std::string(R"(#if __VERSION__ <= 120
varying vec2 shifted;
#else
out vec2 shifted;
#endif
void main() {
    vv_vertShaderInit();
    shifted = vv_FragNormCoord + vec2(0.5, 0.0);
    if (gl_Position.y > 0.0) gl_Position.y = 0.0;  // only the lower half is drawn
})"));
    ASSERT_TRUE(s->programReady()) << errors(*s);
    s->setFilterInputImageBuffer(image(32, 32, [](int x, int) { return x < 16 ? Pixel{255, 0, 0, 255} : Pixel{0, 0, 255, 255}; }));
    auto out = render(*s);
    EXPECT_EQ(pixel(*out, 2, 4), (Pixel{0, 0, 255, 255}));  // read half a width to the right
    EXPECT_EQ(pixel(*out, 2, 28)[3], 0);                   // the upper half was not drawn
}

TEST_F(ISFGLSceneTest, ReadingVaryingsWithoutTheirVertexShaderSaysWhatIsMissing) {
    // Shaders whose neighbour sampling coordinates come from a companion file, copied without it.
    const std::string fragment = R"(/*{"INPUTS": [{"NAME": "inputImage", "TYPE": "image"}]}*/
varying vec2 left_coord;
varying vec2 sample;
void main() { gl_FragColor = IMG_NORM_PIXEL(inputImage, left_coord) + IMG_NORM_PIXEL(inputImage, sample); })";
    auto made = TemporaryFolder::make("isfcompanion");
    ASSERT_TRUE(made) << made.error().description;
    TemporaryFolder folder = made.take();
    std::ofstream(folder.path() / "Edges.fs") << fragment;
    std::ofstream(folder.path() / "Half.fs") << fragment;
    std::ofstream(folder.path() / "Half.vs")
        << "varying vec2 left_coord;\nvoid main() { isf_vertShaderInit(); left_coord = isf_FragNormCoord; }\n";
    struct Case {
        std::function<void(ISFGLScene&)> load;
        const char* note;
    };
    const Case cases[] = {
        {[&](ISFGLScene& s) { s.useFile(folder.path() / "Edges.fs"); },
         "the shader reads left_coord, sample from its vertex shader, but there is no \"Edges.vs\" beside "
         "\"Edges.fs\""},
        {[&](ISFGLScene& s) { s.useSource(fragment); },
         "the shader reads left_coord, sample from its vertex shader, but no vertex shader was given"},
        {[&](ISFGLScene& s) { s.useFile(folder.path() / "Half.fs"); },
         "the shader reads sample from its vertex shader, but \"Half.vs\" does not write it"},
    };
    for (const Case& c : cases) {
        auto s = makeScene();
        c.load(*s);
        EXPECT_FALSE(s->programReady());
        std::string log = s->errDict()["linkErrLog"];
        // The note leads, in the author's own names; the driver's lines follow it.
        EXPECT_EQ(log.rfind(c.note, 0), 0u) << log;
        EXPECT_GT(log.size(), std::string(c.note).size() + 1) << log;
    }
}

TEST_F(ISFGLSceneTest, InputsNamedLikeLaterKeywordsStillWork) {
    auto s = sceneFromSource(R"(/*{"INPUTS": [{"NAME": "sample", "TYPE": "float", "DEFAULT": 1.0},
                                            {"NAME": "texture", "TYPE": "image"}]}*/
void main() { gl_FragColor = IMG_THIS_PIXEL(texture) * sample; })");
    s->setBufferForInputImageKey(solid({200, 100, 50, 255}), "texture");
    s->setValueForInputKey(ISFVal::makeFloat(0.5), "sample");
    expectNear(pixel(*render(*s), 1, 1), {100, 50, 25, 128}, 1, "half of the image");
}

TEST_F(ISFGLSceneTest, TimeUniformsComeFromTheCallersClock) {
    auto s = sceneFromSource(R"(/*{"PASSES": [{"TARGET": "values", "FLOAT": true},
        {"TARGET": "date", "FLOAT": true, "WIDTH": "3", "HEIGHT": "2"}]}*/
void main() {
    if (PASSINDEX == 0) gl_FragColor = vec4(TIME, TIMEDELTA, float(FRAMEINDEX), DATE.w);
    else gl_FragColor = vec4(DATE.x, DATE.y, DATE.z, RENDERSIZE.x * 10.0 + RENDERSIZE.y);
})");
    std::tm moment{};
    moment.tm_year = 2024 - 1900;
    moment.tm_mon = 2;
    moment.tm_mday = 9;
    moment.tm_hour = 13;
    moment.tm_min = 5;
    moment.tm_sec = 7;
    moment.tm_isdst = -1;
    auto when = std::chrono::system_clock::from_time_t(std::mktime(&moment));
    s->setDateSource([when] { return when; });
    ISFGLScene::PassDict passes;
    render(*s, 8, 8, 10.0, &passes);
    auto first = floats(*passes["values"], 1, 1);
    EXPECT_FLOAT_EQ(first[0], 10.0f);
    EXPECT_FLOAT_EQ(first[1], 0.0f);
    EXPECT_FLOAT_EQ(first[2], 0.0f);
    EXPECT_FLOAT_EQ(first[3], 13 * 3600 + 5 * 60 + 7);
    passes.clear();
    render(*s, 8, 8, 10.25, &passes);
    auto second = floats(*passes["values"], 1, 1);
    EXPECT_FLOAT_EQ(second[0], 10.25f);
    EXPECT_FLOAT_EQ(second[1], 0.25f);
    EXPECT_FLOAT_EQ(second[2], 1.0f);
    EXPECT_EQ(floats(*passes["date"], 0, 0), (std::array<float, 4>{2024, 3, 9, 32}));  // RENDERSIZE of that pass
}

TEST_F(ISFGLSceneTest, PersistentBuffersSurviveSizeChanges) {
    auto s = sceneFromSource(R"(/*{"PASSES": [{"TARGET": "acc", "PERSISTENT": true, "FLOAT": true}]}*/
void main() { gl_FragColor = IMG_THIS_NORM_PIXEL(acc) + vec4(0.25); })");
    render(*s, 32, 32);
    render(*s, 16, 8);
    auto acc = s->bufferForTarget("acc");
    ASSERT_TRUE(acc);
    EXPECT_EQ(acc->width(), 16);
    EXPECT_EQ(acc->height(), 8);
    EXPECT_FLOAT_EQ(floats(*acc, 3, 3)[0], 0.5f);
}

TEST_F(ISFGLSceneTest, DiscardedPixelsKeepThePersistentContent) {
    auto s = sceneFromSource(R"(/*{"INPUTS": [{"NAME": "paint", "TYPE": "bool"}],
        "PASSES": [{"TARGET": "canvas", "PERSISTENT": true}]}*/
void main() { if (!paint) discard; gl_FragColor = vec4(1.0, 0.0, 0.0, 1.0); })");
    s->setValueForInputKey(ISFVal::makeBool(true), "paint");
    render(*s, 8, 8);
    s->setValueForInputKey(ISFVal::makeBool(false), "paint");
    auto out = render(*s, 8, 8);
    EXPECT_EQ(pixel(*out, 4, 4), (Pixel{255, 0, 0, 255}));
}

TEST_F(ISFGLSceneTest, PassSizesFollowInputsAndStayInBounds) {
    auto s = sceneFromSource(R"(/*{"INPUTS": [{"NAME": "scale", "TYPE": "float", "DEFAULT": 0.5}],
        "PASSES": [{"TARGET": "small", "WIDTH": "$WIDTH * $scale", "HEIGHT": "$HEIGHT / $scale"},
                   {"TARGET": "huge", "WIDTH": "$WIDTH * 100000", "HEIGHT": "1"}, {}]}*/
void main() { gl_FragColor = vec4(1.0); })");
    ISFGLScene::PassDict passes;
    render(*s, 20, 10, 0.0, &passes);
    EXPECT_EQ(passes["small"]->width(), 10);
    EXPECT_EQ(passes["small"]->height(), 20);
    EXPECT_EQ(passes["huge"]->width(), ISFGLScene::maxRenderDimension);
    EXPECT_EQ(passes["huge"]->height(), 1);

    // An input that makes a size divide by zero falls back to the full size and is reported.
    s->setValueForInputKey(ISFVal::makeFloat(0.0), "scale");
    passes.clear();
    auto out = render(*s, 20, 10, 0.0, &passes);
    EXPECT_EQ(passes["small"]->width(), 1);
    EXPECT_EQ(passes["small"]->height(), 10);
    EXPECT_NE(s->errDict()["passErrLog"].find("division by zero"), std::string::npos);
    EXPECT_EQ(pixel(*out, 0, 0), (Pixel{255, 255, 255, 255}));

    auto absurd = s->allocAndRenderToBufferSized({-5, std::nan("")}, false, 0.0);
    ASSERT_TRUE(absurd);
    EXPECT_EQ(absurd->width(), 1);
    EXPECT_EQ(absurd->height(), 1);
}

TEST_F(ISFGLSceneTest, RendersIntoACallersBufferAtASmallerSize) {
    auto s = scene(kFixtures / "tests/Test-Functionality.fs");
    auto texture = gpu::Texture::create(64, 64, gpu::PixelFormat::RGBA8);
    auto target = gpu::ImageBuffer::make(std::move(*texture));
    ASSERT_TRUE(s->renderToBuffer(target, {16, 8}, 0.0));
    EXPECT_EQ(target->srcRect(), (gpu::ImageBuffer::Rect{0, 0, 16, 8}));
    EXPECT_EQ(pixel(*target, 15, 7), (Pixel{255, 0, 0, 255}));
    EXPECT_TRUE(target->hasPendingFence());  // default flush mode hands the frame to other contexts

    s->setFlushMode(ISFGLScene::flushModeNone);
    auto plain = gpu::ImageBuffer::make(std::move(*gpu::Texture::create(4, 4, gpu::PixelFormat::RGBA8)));
    ASSERT_TRUE(s->renderToBuffer(plain, {4, 4}, 0.0));
    EXPECT_FALSE(plain->hasPendingFence());
}

TEST_F(ISFGLSceneTest, PurgingDropsInputImages) {
    auto s = scene(kFixtures / "tests/Test-IMG_THIS_PIXEL.fs");
    s->setFilterInputImageBuffer(solid({9, 9, 9, 255}));
    EXPECT_EQ(pixel(*render(*s), 1, 1), (Pixel{9, 9, 9, 255}));
    s->purgeInputGLTextures();
    EXPECT_FALSE(s->bufferForInputImageKey("inputImage"));
    EXPECT_EQ(pixel(*render(*s), 1, 1), (Pixel{0, 0, 0, 0}));
}

TEST_F(ISFGLSceneTest, BadShadersReportNotReadyWithReadableErrors) {
    struct Case {
        std::string source;
        const char* key;
        const char* text;
    };
    const Case cases[] = {
        {"/*{\"INPUTS\": [}*/ void main() {}", "jsonErrLog", "JSON header, line 1"},
        {"/*{\"INPUTS\": [{\"NAME\": \"a\", \"TYPE\": \"matrix\"}]}*/ void main() {}", "jsonErrLog", "unknown TYPE"},
        {"/*{\"PASSES\": [{\"TARGET\": \"b\", \"WIDTH\": \"$WIDTH/0\"}]}*/ void main() {}", "passErrLog",
         "division by zero"},
        {"/*{\"IMPORTED\": {\"pic\": {\"PATH\": \"gone.png\"}}}*/ void main() {}", "importErrLog", "no folder"},
        {"/*{}*/\nvoid main() {\n  gl_FragColor = nothing;\n}\n", "fragErrLog", "line 3"},
    };
    for (const Case& c : cases) {
        auto s = makeScene();
        s->useSource(c.source);
        EXPECT_FALSE(s->programReady()) << c.source;
        auto dict = s->errDict();
        EXPECT_NE(dict[c.key].find(c.text), std::string::npos) << c.source << "\n" << errors(*s);
        EXPECT_FALSE(dict["fragErrLog"].empty()) << c.source;
        auto texture = gpu::Texture::create(4, 4, gpu::PixelFormat::RGBA8);
        auto target = gpu::ImageBuffer::make(std::move(*texture));
        EXPECT_FALSE(s->renderToBuffer(target, {4, 4}, 0.0));
    }

    auto missing = makeScene();
    missing->useFile(kFixtures / "tests/NoSuchShader.fs");
    EXPECT_FALSE(missing->programReady());
    EXPECT_NE(missing->errDict()["fileErrLog"].find("file not found"), std::string::npos);
    EXPECT_TRUE(missing->inputs().empty());
}

TEST_F(ISFGLSceneTest, ImportsOverTheTextureBudgetAreRefusedFromTheirHeaders) {
    auto made = TemporaryFolder::make("isfbudget");
    ASSERT_TRUE(made);
    TemporaryFolder folder = made.take();
    // Declares 1024×1024 (4 MiB as a texture) but cannot be decoded: only a check made before
    // decoding names the budget.
    testing::writeUndecodablePNG(folder.path() / "big.png", 1024, 1024);
    testing::writeSolidPPM(folder.path() / "a.ppm", 16, 16, {255, 0, 0});  // 1 KiB as a texture
    testing::writeSolidPPM(folder.path() / "b.ppm", 16, 16, {0, 255, 0});
    std::string faces;
    for (int face = 0; face < 6; ++face) {
        std::string name = "face" + std::to_string(face) + ".ppm";
        testing::writeSolidPPM(folder.path() / name, 4, 4, {0, 0, 255});  // 64 bytes each
        faces += (face ? ", \"" : "\"") + name + "\"";
    }
    std::string eightNames;
    for (int i = 0; i < 8; ++i) eightNames += (i ? ", " : "") + ("\"n" + std::to_string(i) + "\": {\"PATH\": \"a.ppm\"}");

    struct Case {
        std::string imported;
        std::uint64_t budget;
        const char* refusal;  // null: the shader loads
    };
    const Case cases[] = {
        {R"("pic": {"PATH": "big.png"})", 1024 * 1024, "need 4 MiB of texture memory; a shader may use 1 MiB"},
        {R"("a": {"PATH": "a.ppm"}, "b": {"PATH": "b.ppm"})", 2047, "need 2 KiB"},
        {R"("a": {"PATH": "a.ppm"}, "b": {"PATH": "b.ppm"})", 2048, nullptr},
        // One file under eight names is one texture.
        {eightNames, 1024, nullptr},
        {R"("sky": {"TYPE": "cube", "PATH": [)" + faces + "]}", 383, "need 384 bytes"},
        {R"("sky": {"TYPE": "cube", "PATH": [)" + faces + "]}", 384, nullptr},
    };
    for (const Case& c : cases) {
        auto s = makeScene();
        s->setTextureMemoryBudget(c.budget);
        s->useSource("/*{\"IMPORTED\": {" + c.imported + "}}*/\nvoid main() { gl_FragColor = vec4(1.0); }\n",
                     std::nullopt, folder.path());
        if (!c.refusal) {
            EXPECT_TRUE(s->programReady()) << c.imported << "\n" << errors(*s);
            continue;
        }
        EXPECT_FALSE(s->programReady()) << c.imported;
        std::string error = s->errDict()["importErrLog"];
        EXPECT_NE(error.find(c.refusal), std::string::npos) << c.imported << "\n" << errors(*s);
        EXPECT_EQ(error.find("cannot decode"), std::string::npos) << error;
    }

    auto shared = makeScene();
    shared->useSource("/*{\"IMPORTED\": {" + eightNames + "}}*/\nvoid main() { gl_FragColor = IMG_NORM_PIXEL(n7, vec2(0.5)); }\n",
                      std::nullopt, folder.path());
    ASSERT_TRUE(shared->programReady()) << errors(*shared);
    EXPECT_EQ(shared->bufferForImportedImage("n0"), shared->bufferForImportedImage("n7"));
    EXPECT_EQ(pixel(*render(*shared, 4, 4), 1, 1), (Pixel{255, 0, 0, 255}));

    EXPECT_EQ(shared->textureMemoryBudget(), limits::maximumShaderTextureBytes);
    shared->setTextureMemoryBudget(UINT64_MAX);
    EXPECT_EQ(shared->textureMemoryBudget(), limits::maximumShaderTextureBytes);
}

TEST_F(ISFGLSceneTest, FramesWhosePassesExceedTheTextureBudgetAreRefused) {
    auto made = TemporaryFolder::make("isfbudget");
    ASSERT_TRUE(made);
    TemporaryFolder folder = made.take();
    testing::writeSolidPPM(folder.path() / "a.ppm", 16, 16, {255, 0, 0});  // 1 KiB as a texture

    // Two targets, each counted twice (the frame's buffer and the one it replaces): at 64 KiB a
    // float pair fits at 32×32 (16 B a pixel), an 8-bit pair at 128×32 (4 B a pixel).
    struct Case {
        std::string header;
        int width;
        bool fits;
        const char* refusal;
    };
    const std::string floatPair = R"("PASSES": [{"TARGET": "a", "PERSISTENT": true, "FLOAT": true},
                                               {"TARGET": "b", "PERSISTENT": true, "FLOAT": true}, {}])";
    const std::string bytePair = R"("PASSES": [{"TARGET": "a", "PERSISTENT": true}, {"TARGET": "b"}, {}])";
    const std::string imported = R"("IMPORTED": {"pic": {"PATH": "a.ppm"}}, )";
    const Case cases[] = {
        {floatPair, 32, true, nullptr},
        {floatPair, 33, false, "the passes need 66 KiB of texture memory at 33×32; a shader may use 64 KiB"},
        {bytePair, 128, true, nullptr},
        {bytePair, 129, false, "the passes need 65 KiB"},
        {imported + bytePair, 128, false, "beside 1 KiB of imported images"},
    };
    for (const Case& c : cases) {
        auto s = makeScene();
        s->setTextureMemoryBudget(64 * 1024);
        s->useSource("/*{" + c.header + "}*/\nvoid main() { gl_FragColor = vec4(0.5); }\n", std::nullopt,
                     folder.path());
        ASSERT_TRUE(s->programReady()) << errors(*s);
        // A first frame small enough to fit leaves buffers behind that a refused frame must keep.
        auto small = gpu::ImageBuffer::make(std::move(*gpu::Texture::create(8, 8, gpu::PixelFormat::RGBA8)));
        ASSERT_TRUE(s->renderToBuffer(small, {8, 8}, 0.0)) << errors(*s);
        auto out = gpu::ImageBuffer::make(std::move(*gpu::Texture::create(c.width, 32, gpu::PixelFormat::RGBA8)));
        bool rendered = s->renderToBuffer(out, {static_cast<double>(c.width), 32}, 0.0);
        EXPECT_EQ(rendered, c.fits) << c.header << " at " << c.width << "\n" << errors(*s);
        if (c.fits) {
            EXPECT_EQ(s->bufferForTarget("a")->width(), c.width);
            EXPECT_EQ(pixel(*out, 1, 1), (Pixel{128, 128, 128, 128}));
            continue;
        }
        EXPECT_NE(s->errDict()["renderErrLog"].find(c.refusal), std::string::npos) << errors(*s);
        EXPECT_EQ(s->bufferForTarget("a")->width(), 8);  // nothing was allocated at the refused size
        EXPECT_EQ(pixel(*out, 1, 1), (Pixel{0, 0, 0, 0}));
        // Back within the budget it renders again.
        EXPECT_TRUE(s->renderToBuffer(small, {8, 8}, 0.0));
    }
}

TEST_F(ISFGLSceneTest, LoadingAgainReplacesTheShader) {
    auto s = scene(kFixtures / "tests/Test-Functionality.fs");
    render(*s);
    s->useFile(kFixtures / "tests/Test-Long.fs");
    ASSERT_TRUE(s->programReady());
    EXPECT_EQ(s->inputs().size(), 2u);
    EXPECT_EQ(s->frameIndex(), 0);
    EXPECT_TRUE(s->errDict().empty());
    EXPECT_NE(s->fragmentShaderString().find("uniform int longInputIsPopUpButton;"), std::string::npos);
}

}  // namespace
}  // namespace quillora::isf
