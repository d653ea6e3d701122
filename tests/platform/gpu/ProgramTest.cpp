#include "platform/gpu/Program.h"

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include "platform/gpu/FullscreenTriangle.h"
#include "platform/gpu/RenderTarget.h"
#include "platform/gpu/Texture.h"
#include "tests/support/HeadlessGL.h"

namespace quillora::gpu {
namespace {

constexpr const char* colorFragment = R"(#version 450 core
uniform vec4 color;
out vec4 fragment;
void main() { fragment = color; }
)";

class ProgramTest : public testing::HeadlessGL {};

TEST_F(ProgramTest, FillsATextureWithAUniformColour) {
    auto built = Program::build(FullscreenTriangle::vertexSource(), colorFragment);
    ASSERT_TRUE(built) << built.error();
    auto program = built.take();
    auto texture = Texture::create(2, 2, PixelFormat::RGBA8);
    ASSERT_TRUE(texture);

    program.setUniform("color", 1.0f, 0.0f, 0.2f, 1.0f);
    ASSERT_TRUE(RenderTarget::bind(*texture));
    program.use();
    FullscreenTriangle::draw();
    RenderTarget::unbind();

    std::vector<std::uint8_t> expected;
    for (int i = 0; i < 4; ++i) expected.insert(expected.end(), {255, 0, 51, 255});
    EXPECT_EQ(texture->readPixels(), expected);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

struct BrokenCase {
    const char* name;
    const char* vertex;
    const char* fragment;
    const char* stage;
};

TEST_F(ProgramTest, FailuresNameTheStageAndCarryTheDriverLog) {
    const BrokenCase cases[] = {
        {"vertex", "#version 450 core\nvoid main() { gl_Position = undefinedThing; }\n", colorFragment,
         "vertex shader failed to compile"},
        {"fragment", FullscreenTriangle::vertexSource(), "#version 450 core\nout vec4 f;\nvoid main() { f = vec3(1); }\n",
         "fragment shader failed to compile"},
        {"link", FullscreenTriangle::vertexSource(),
         "#version 450 core\nin vec3 neverWritten;\nout vec4 f;\nvoid main() { f = vec4(neverWritten, 1); }\n",
         "program failed to link"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto result = Program::build(c.vertex, c.fragment);
        ASSERT_FALSE(result);
        EXPECT_TRUE(result.error().starts_with(c.stage)) << result.error();
        // Something after the stage line: the driver's own words.
        EXPECT_GT(result.error().size(), std::string(c.stage).size() + 2) << result.error();
    }
}

TEST_F(ProgramTest, UniformsTheProgramLacksAreIgnored) {
    auto built = Program::build(FullscreenTriangle::vertexSource(), colorFragment);
    ASSERT_TRUE(built) << built.error();
    auto& program = built.value();
    EXPECT_TRUE(program.hasUniform("color"));
    EXPECT_EQ(program.uniformLocation("missing"), -1);
    program.setUniform("missing", 1.0f);
    program.setUniform("missing", 3);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(ProgramTest, MovedProgramKeepsItsCachedLocations) {
    auto built = Program::build(FullscreenTriangle::vertexSource(), colorFragment);
    ASSERT_TRUE(built) << built.error();
    auto location = built.value().uniformLocation("color");
    Program moved = built.take();
    EXPECT_EQ(moved.uniformLocation("color"), location);
    EXPECT_TRUE(glIsProgram(moved.id()));
}

}  // namespace
}  // namespace quillora::gpu
