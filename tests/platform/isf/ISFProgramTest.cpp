#include "platform/isf/ISFProgram.h"

#include <gtest/gtest.h>

#include "platform/isf/ISFDoc.h"
#include "platform/isf/ISFShaderTranslator.h"
#include "tests/support/HeadlessGL.h"

namespace quillora::isf {
namespace {

const std::filesystem::path kFixtures = std::filesystem::path(QUILLORA_FIXTURES_DIR) / "isf";

class ISFProgramTest : public testing::HeadlessGL {
protected:
    static ISFProgram::Outcome build(const ISFDoc& doc) {
        auto t = ISFShaderTranslator::translate(doc);
        return ISFProgram::build(t.vertexShader, t.vertexLines, t.fragmentShader, t.fragmentLines);
    }
};

TEST_F(ISFProgramTest, EveryConformanceShaderCompilesAndLinks) {
    for (const char* folder : {"tests", "v1", "v1/vidvox-v1-era"}) {
        for (const auto& entry : std::filesystem::directory_iterator(kFixtures / folder)) {
            if (entry.path().extension() != ".fs") continue;
            auto doc = ISFDoc::fromFile(entry.path());
            ASSERT_TRUE(doc->valid()) << entry.path();
            auto outcome = build(*doc);
            EXPECT_TRUE(outcome.program.has_value()) << entry.path() << "\n"
                                                     << outcome.vertexLog << outcome.fragmentLog << outcome.linkLog;
        }
    }
}

TEST_F(ISFProgramTest, CompileErrorsNameTheAuthorsLines) {
    auto doc = ISFDoc::fromSource(
        "/*{\n  \"INPUTS\": [{\"NAME\": \"level\", \"TYPE\": \"float\"}]\n}*/\n\nvoid main() {\n"
        "    float x = level;\n    gl_FragColor = vec4(undefinedThing);\n}\n",
        std::string("void main() {\n  isf_vertShaderInit();\n  gl_Position.x += missingToo;\n}\n"));
    ASSERT_TRUE(doc->valid());
    auto outcome = build(*doc);
    EXPECT_FALSE(outcome.program.has_value());
    EXPECT_NE(outcome.fragmentLog.find("line 7"), std::string::npos) << outcome.fragmentLog;
    EXPECT_NE(outcome.fragmentLog.find("undefinedThing"), std::string::npos);
    EXPECT_EQ(outcome.fragmentLog.find("0:"), std::string::npos) << outcome.fragmentLog;
    EXPECT_NE(outcome.vertexLog.find("line 3"), std::string::npos) << outcome.vertexLog;
    EXPECT_TRUE(outcome.linkLog.empty());
}

TEST_F(ISFProgramTest, AMistypedImageNameIsReportedOnce) {
    auto doc = ISFDoc::fromSource(
        "/*{\"INPUTS\": [{\"NAME\": \"img\", \"TYPE\": \"image\"}]}*/\nvoid main() {\n"
        "  gl_FragColor = IMG_PIXEL(imgg, gl_FragCoord.xy);\n}\n");
    auto outcome = build(*doc);
    EXPECT_NE(outcome.fragmentLog.find("line 3, column 34: error: `imgg' undeclared"), std::string::npos)
        << outcome.fragmentLog;
    EXPECT_EQ(outcome.fragmentLog.find("_imgRect"), std::string::npos) << outcome.fragmentLog;
    EXPECT_EQ(outcome.fragmentLog.find("isf_samplePixel"), std::string::npos) << outcome.fragmentLog;
}

TEST_F(ISFProgramTest, CommonOlderShaderHabitsCompile) {
    const char* body = R"(
#version 120
#extension GL_OES_standard_derivatives : enable
uniform float TIME;
varying vec2 isf_FragNormCoord;
precision highp float;
float sample = 0.5;
vec4 blurred(sampler2D texture, vec2 uv) { return texture2D(texture, uv) * sample; }
void main() {
    vec4 c = blurred(inputImage, vv_FragNormCoord) + texture2DRect(inputImage, gl_FragCoord.xy);
    gl_FragData[0] = c + vec4(dFdx(TIME));
}
)";
    auto doc =
        ISFDoc::fromSource(std::string("/*{\"INPUTS\": [{\"NAME\": \"inputImage\", \"TYPE\": \"image\"}]}*/") + body);
    ASSERT_TRUE(doc->valid());
    auto outcome = build(*doc);
    EXPECT_TRUE(outcome.program.has_value()) << outcome.fragmentLog << outcome.vertexLog << outcome.linkLog;
}

}  // namespace
}  // namespace quillora::isf
