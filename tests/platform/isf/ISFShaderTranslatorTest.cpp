#include "platform/isf/ISFShaderTranslator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "platform/isf/ISFDoc.h"

namespace quillora::isf {
namespace {

using Stage = ISFShaderTranslator::Stage;

const std::filesystem::path kFixtures = std::filesystem::path(QUILLORA_FIXTURES_DIR) / "isf";

std::string rewrite(const std::string& code, Stage stage = Stage::Fragment, std::vector<std::string> declared = {}) {
    return ISFShaderTranslator::rewriteAuthorCode(code, stage, declared).code;
}

size_t lines(const std::string& text) { return static_cast<size_t>(std::count(text.begin(), text.end(), '\n')); }

TEST(ISFShaderTranslatorTest, RewritesOlderGLSLInPlace) {
    struct Case {
        const char* code;
        const char* expected;
        Stage stage = Stage::Fragment;
    };
    const Case cases[] = {
        {"gl_FragColor = texture2D(img, uv);", "isf_FragColor = isf_texture2D(img, uv);"},
        {"gl_FragData[0] = c;", "isf_FragColor  = c;"},  // columns stay put
        {"gl_FragData [ 0 ] = c;", "isf_FragColor     = c;"},
        {"varying vec2 uv;", "in vec2 uv;"},
        {"varying vec2 uv;", "out vec2 uv;", Stage::Vertex},
        {"attribute vec4 p;", "in vec4 p;", Stage::Vertex},
        {"vec2 p = vv_FragNormCoord;", "vec2 p = isf_FragNormCoord;"},
        {"vv_vertShaderInit();", "isf_vertShaderInit();", Stage::Vertex},
        {"c = texture2DRect(img, gl_FragCoord.xy);", "c = isf_texture2DRect(img, gl_FragCoord.xy);"},
        {"c = textureCube(env, dir);", "c = texture(env, dir);"},
        {"float sample = 1.0; x = sample * 2.0;", "float isf_kw_sample = 1.0; x = isf_kw_sample * 2.0;"},
        {"vec4 texture = vec4(1.0);", "vec4 isf_kw_texture = vec4(1.0);"},
        {"c = texture(img, uv);", "c = texture(img, uv);"},
        {"flat in int id;", "flat in int id;"},
        {"float x = 1e-3 + 2.5e+2;", "float x = 1e-3 + 2.5e+2;"},
        {"// gl_FragColor in a comment\n", "// gl_FragColor in a comment\n"},
        {"/* texture2D */ x", "/* texture2D */ x"},
        {"#version 120\nvoid main(){}", "            \nvoid main(){}"},
        {"#define TEX(a) texture2D(a, uv)\n", "#define TEX(a) isf_texture2D(a, uv)\n"},
        {"#if __VERSION__ <= 120\nvarying vec2 v;\n#endif\n", "#if __VERSION__ <= 120\nin vec2 v;\n#endif\n"},
    };
    for (const Case& c : cases) EXPECT_EQ(rewrite(c.code, c.stage), c.expected) << c.code;
}

TEST(ISFShaderTranslatorTest, DropsDeclarationsThePreambleAlreadyMakes) {
    std::string code =
        "uniform float TIME;\nuniform vec2 RENDERSIZE ;\nuniform float mine;\nvarying vec2 isf_FragNormCoord;\n";
    std::string out = rewrite(code, Stage::Fragment, {"TIME", "RENDERSIZE"});
    EXPECT_EQ(lines(out), lines(code));
    EXPECT_EQ(out.find("TIME"), std::string::npos);
    EXPECT_EQ(out.find("RENDERSIZE"), std::string::npos);
    EXPECT_NE(out.find("uniform float mine;"), std::string::npos);
    EXPECT_EQ(out.find("isf_FragNormCoord"), std::string::npos);
}

TEST(ISFShaderTranslatorTest, NotesTheFragmentInputsOnlyAVertexShaderWrites) {
    // Both spellings of a #if'd declaration name one input; parameters and locals are no inputs.
    auto result = ISFShaderTranslator::rewriteAuthorCode(R"(varying vec2 isf_FragNormCoord;
#if __VERSION__ <= 120
varying vec2 left_coord;
#else
in vec2 left_coord;
#endif
varying highp vec2 offsets[3];
flat in int id;
vec4 tint(in vec4 c, float in_gain) { vec2 in_local = vec2(0.0); return c; }
void main() { gl_FragColor = tint(vec4(left_coord, offsets[0]), 1.0); })",
                                                         Stage::Fragment, {});
    EXPECT_EQ(result.inputs, (std::vector<std::string>{"left_coord", "offsets", "id"}));
    EXPECT_TRUE(ISFShaderTranslator::rewriteAuthorCode("varying vec2 v;", Stage::Vertex, {}).inputs.empty());
}

TEST(ISFShaderTranslatorTest, MovesExtensionsAheadOfTheDeclarations) {
    auto result = ISFShaderTranslator::rewriteAuthorCode(
        "#extension GL_OES_standard_derivatives : enable\n#extension GL_ARB_gpu_shader_fp64 : require\nvoid main(){}\n",
        Stage::Fragment, {});
    EXPECT_EQ(result.extensions, std::vector<std::string>{"#extension GL_ARB_gpu_shader_fp64 : enable"});
    EXPECT_EQ(result.code.find("#extension"), std::string::npos);
    EXPECT_EQ(lines(result.code), 3u);
    EXPECT_TRUE(result.hasMain);
}

TEST(ISFShaderTranslatorTest, DeclaresEveryInputBufferAndImport) {
    auto doc = ISFDoc::fromSource(R"(/*{
        "INPUTS": [
            {"NAME": "e", "TYPE": "event"}, {"NAME": "b", "TYPE": "bool"}, {"NAME": "l", "TYPE": "long"},
            {"NAME": "f", "TYPE": "float"}, {"NAME": "p", "TYPE": "point2D"}, {"NAME": "c", "TYPE": "color"},
            {"NAME": "img", "TYPE": "image"}, {"NAME": "wave", "TYPE": "audio"}, {"NAME": "fft", "TYPE": "audioFFT"}],
        "PASSES": [{"TARGET": "bufA", "PERSISTENT": true}, {}]
    }*/
void main() { gl_FragColor = IMG_THIS_PIXEL(bufA); }
)");
    ASSERT_TRUE(doc->valid());
    auto result = ISFShaderTranslator::translate(*doc);
    for (const char* declaration : {"uniform bool e;",
                                    "uniform bool b;",
                                    "uniform int l;",
                                    "uniform float f;",
                                    "uniform vec2 p;",
                                    "uniform vec4 c;",
                                    "uniform sampler2D img;",
                                    "uniform sampler2D wave;",
                                    "uniform sampler2D fft;",
                                    "uniform sampler2D bufA;",
                                    "uniform vec2 _img_imgSize;",
                                    "uniform int PASSINDEX;",
                                    "uniform vec2 RENDERSIZE;",
                                    "uniform float TIME;",
                                    "uniform float TIMEDELTA;",
                                    "uniform vec4 DATE;",
                                    "uniform int FRAMEINDEX;",
                                    "#define IMG_PIXEL",
                                    "#define IMG_NORM_PIXEL",
                                    "#define IMG_THIS_PIXEL",
                                    "#define IMG_THIS_NORM_PIXEL",
                                    "#define IMG_SIZE",
                                    "in vec2 isf_FragNormCoord;",
                                    "out vec4 isf_FragColor;"})
        EXPECT_NE(result.fragmentShader.find(declaration), std::string::npos) << declaration;
    EXPECT_NE(result.vertexShader.find("void isf_vertShaderInit()"), std::string::npos);
    EXPECT_NE(result.vertexShader.find("out vec2 isf_FragNormCoord;"), std::string::npos);
    ASSERT_EQ(result.samplers.size(), 4u);
    EXPECT_EQ(result.samplers[3].name, "bufA");
    EXPECT_TRUE(result.fragmentShader.starts_with("#version 450 core\n"));
}

TEST(ISFShaderTranslatorTest, AuthorLinesKeepTheirNumbersAfterThePreamble) {
    for (const auto& entry : std::filesystem::directory_iterator(kFixtures / "tests")) {
        if (entry.path().extension() != ".fs") continue;
        auto doc = ISFDoc::fromFile(entry.path());
        ASSERT_TRUE(doc->valid());
        auto result = ISFShaderTranslator::translate(*doc);
        std::vector<std::string> translated, original;
        std::string line;
        std::istringstream a(result.fragmentShader), b(doc->rawFragmentSource());
        while (std::getline(a, line)) translated.push_back(line);
        while (std::getline(b, line)) original.push_back(line);
        int offset = result.fragmentLines.generatedLines();
        ASSERT_EQ(translated.size(), original.size() + static_cast<size_t>(offset)) << entry.path();
        for (size_t i = 0; i < original.size(); ++i) {
            if (original[i].find("void main") != std::string::npos) {
                EXPECT_EQ(translated[i + static_cast<size_t>(offset)], original[i]) << entry.path();
            }
        }
    }
}

}  // namespace
}  // namespace quillora::isf
