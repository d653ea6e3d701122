#include "platform/gpu/ComputeProgram.h"

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include "platform/gpu/Texture.h"
#include "tests/support/HeadlessGL.h"

namespace quillora::gpu {
namespace {

class ComputeProgramTest : public testing::HeadlessGL {};

TEST_F(ComputeProgramTest, WritesAFloatTextureThatReadsBackAfterTheDispatch) {
    auto built = ComputeProgram::build(R"(#version 450 core
layout(local_size_x = 4, local_size_y = 4) in;
layout(r32f, binding = 0) uniform writeonly image2D target;
uniform float scale;
void main() {
    ivec2 p = ivec2(gl_GlobalInvocationID.xy);
    if (any(greaterThanEqual(p, imageSize(target)))) return;
    imageStore(target, p, vec4(float(p.x + 10 * p.y) * scale));
}
)");
    ASSERT_TRUE(built) << built.error();
    auto program = built.take();
    auto texture = Texture::create(5, 3, PixelFormat::R32F);
    ASSERT_TRUE(texture);

    program.setUniform("scale", 0.5f);
    texture->bindImage(0, GL_WRITE_ONLY);
    program.dispatch(ComputeProgram::groupsFor(5, 4), ComputeProgram::groupsFor(3, 4));

    auto values = texture->readFloats();
    ASSERT_EQ(values.size(), 15u);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) EXPECT_FLOAT_EQ(values[static_cast<std::size_t>(y * 5 + x)], (x + 10 * y) * 0.5f);
}

TEST_F(ComputeProgramTest, ACompileErrorNamesTheComputeStage) {
    auto result = ComputeProgram::build("#version 450 core\nlayout(local_size_x = 1) in;\nvoid main() { nope(); }\n");
    ASSERT_FALSE(result);
    EXPECT_TRUE(result.error().starts_with("compute shader failed to compile")) << result.error();
}

TEST(ComputeProgramGroupsTest, CoversTheWholeSize) {
    const int cases[][3] = {{1, 8, 1}, {8, 8, 1}, {9, 8, 2}, {1920, 16, 120}, {1080, 16, 68}};
    for (auto& c : cases) EXPECT_EQ(ComputeProgram::groupsFor(c[0], c[1]), static_cast<unsigned>(c[2])) << c[0];
}

}  // namespace
}  // namespace quillora::gpu
