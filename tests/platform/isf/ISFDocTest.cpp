#include "platform/isf/ISFDoc.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/isf/ISFAttrib.h"

namespace quillora::isf {
namespace {

const std::filesystem::path kFixtures = std::filesystem::path(QUILLORA_FIXTURES_DIR) / "isf";

std::string header(const std::string& json, const std::string& body = "void main() { gl_FragColor = vec4(1.0); }\n") {
    return "/*" + json + "*/\n" + body;
}

// A private folder for files a test writes.
class TempFolder {
public:
    TempFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "isfdoc-XXXXXX").string();
        path_ = mkdtemp(pattern.data());
    }
    ~TempFolder() { std::filesystem::remove_all(path_); }
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path write(const std::string& name, const std::string& text) const {
        std::filesystem::create_directories((path_ / name).parent_path());
        std::ofstream(path_ / name, std::ios::binary) << text;
        return path_ / name;
    }

private:
    std::filesystem::path path_;
};

TEST(ISFDocTest, EveryConformanceShaderParses) {
    for (const char* folder : {"tests", "v1", "v1/vidvox-v1-era"}) {
        for (const auto& entry : std::filesystem::directory_iterator(kFixtures / folder)) {
            if (entry.path().extension() != ".fs") continue;
            auto doc = ISFDoc::fromFile(entry.path());
            EXPECT_TRUE(doc->valid()) << entry.path() << ": " << (doc->error() ? doc->error()->message : "");
            EXPECT_FALSE(doc->passes().empty());
        }
    }
}

TEST(ISFDocTest, ReadsMetadataAndEveryInputKind) {
    auto doc = ISFDoc::fromFile(kFixtures / "tests/Test-AudioFFT.fs");
    ASSERT_TRUE(doc->valid());
    EXPECT_EQ(doc->description(), "Visualizes an FFT analysis image with custom set colors for frequency domain");
    EXPECT_EQ(doc->credit(), "by VIDVOX");
    EXPECT_EQ(doc->categories(), std::vector<std::string>{"Generator"});
    EXPECT_EQ(doc->isfVersion(), 2);
    ASSERT_EQ(doc->inputs().size(), 8u);
    EXPECT_EQ(doc->inputs()[0]->attribType(), ISFAttribType::AudioFFT);
    auto gain = doc->input("gain");
    ASSERT_TRUE(gain);
    EXPECT_EQ(gain->attribType(), ISFAttribType::Float);
    EXPECT_EQ(gain->minVal(), ISFVal::makeFloat(1.0));
    EXPECT_EQ(gain->maxVal(), ISFVal::makeFloat(5.0));
    EXPECT_EQ(doc->input("topColor")->defaultVal(), ISFVal::makeColor(0, 0, 0, 0));
    EXPECT_EQ(doc->input("bottomColor")->defaultVal(), ISFVal::makeColor(0, 0.5, 0.9, 1.0));

    auto longDoc = ISFDoc::fromFile(kFixtures / "tests/Test-Long.fs");
    auto popUp = longDoc->input("longInputIsPopUpButton");
    ASSERT_TRUE(popUp);
    EXPECT_EQ(popUp->attribType(), ISFAttribType::Long);
    EXPECT_EQ(popUp->valArray(), (std::vector<int64_t>{0, 1, 2}));
    EXPECT_EQ(popUp->labelArray(), (std::vector<std::string>{"red", "green", "blue"}));
    EXPECT_EQ(popUp->defaultVal().getLong(), 1);
    EXPECT_EQ(popUp->currentVal().getLong(), 1);

    auto boolDoc = ISFDoc::fromFile(kFixtures / "tests/Test-Bool.fs");
    EXPECT_TRUE(boolDoc->input("flashToggle")->defaultVal().getBool());  // "DEFAULT": 1.0
    EXPECT_FALSE(ISFDoc::fromFile(kFixtures / "tests/Test-Event.fs")->input("flashEvent")->defaultVal().getBool());
}

TEST(ISFDocTest, AbsentRangesTakeTheImpliedValuesOfTheirType) {
    auto point = ISFDoc::fromFile(kFixtures / "tests/Test-Point.fs");
    auto location = point->input("location");
    EXPECT_EQ(location->minVal(), ISFVal::makePoint2D(0, 0));
    EXPECT_EQ(location->maxVal(), ISFVal::makePoint2D(0, 0));
    EXPECT_EQ(point->input("locationB")->maxVal(), ISFVal::makePoint2D(1920, 1080));

    auto blur = ISFDoc::fromFile(kFixtures / "tests/Test-PersistentBuffer.fs")->input("blurAmount");
    EXPECT_EQ(blur->minVal(), ISFVal::makeFloat(0));
    EXPECT_EQ(blur->maxVal(), ISFVal::makeFloat(1));
    EXPECT_EQ(blur->defaultVal(), ISFVal::makeFloat(0));

    auto onlyLabels =
        ISFDoc::fromSource(header(R"({"INPUTS":[{"NAME":"mode","TYPE":"long","LABELS":["a","b","c"]}]})"));
    EXPECT_EQ(onlyLabels->input("mode")->valArray(), (std::vector<int64_t>{0, 1, 2}));
    EXPECT_EQ(onlyLabels->input("mode")->valueForLabelIndex(2), 2);
    auto mapped =
        ISFDoc::fromSource(header(R"({"INPUTS":[{"NAME":"mode","TYPE":"long","VALUES":[10,20],"LABELS":["a","b"]}]})"));
    EXPECT_EQ(mapped->input("mode")->defaultVal().getLong(), 10);
    EXPECT_EQ(mapped->input("mode")->valueForLabelIndex(1), 20);
    EXPECT_EQ(mapped->input("mode")->valueForLabelIndex(7), 7);
}

TEST(ISFDocTest, ReadsPassesWithTargetsSizesAndPrecision) {
    auto doc = ISFDoc::fromFile(kFixtures / "tests/Test-PersistentBufferDifferingSizes.fs");
    ASSERT_EQ(doc->passes().size(), 2u);
    const ISFPass& first = doc->passes()[0];
    EXPECT_EQ(first.target, "bufferVariableNameA");
    EXPECT_TRUE(first.persistent);
    EXPECT_TRUE(first.floatTarget);
    EXPECT_EQ(first.widthExpression, "$WIDTH/16.0");
    EXPECT_EQ(first.heightExpression, "$HEIGHT/16.0");
    EXPECT_TRUE(doc->passes()[1].target.empty());
    EXPECT_EQ(doc->targetNames(), std::vector<std::string>{"bufferVariableNameA"});

    auto temp = ISFDoc::fromFile(kFixtures / "tests/Test-TempBufferDifferingSizes.fs");
    EXPECT_FALSE(temp->isPersistentTarget("bufferVariableNameA"));
    EXPECT_FALSE(temp->passes()[1].description.empty());

    auto single = ISFDoc::fromFile(kFixtures / "tests/Test-Float.fs");
    ASSERT_EQ(single->passes().size(), 1u);
    EXPECT_TRUE(single->passes()[0].target.empty());
}

TEST(ISFDocTest, VersionOneFilesUpgradeToTheirVersionTwoCounterparts) {
    for (const auto& entry : std::filesystem::directory_iterator(kFixtures / "v1/vidvox-v1-era")) {
        auto v1 = ISFDoc::fromFile(entry.path());
        auto v2 = ISFDoc::fromFile(kFixtures / "tests" / entry.path().filename());
        ASSERT_TRUE(v1->valid() && v2->valid()) << entry.path();
        EXPECT_EQ(v1->isfVersion(), 1) << entry.path();
        ASSERT_EQ(v1->inputs().size(), v2->inputs().size());
        for (size_t i = 0; i < v1->inputs().size(); ++i) {
            EXPECT_EQ(v1->inputs()[i]->attribName(), v2->inputs()[i]->attribName());
            EXPECT_EQ(v1->inputs()[i]->attribType(), v2->inputs()[i]->attribType());
            EXPECT_EQ(v1->inputs()[i]->defaultVal(), v2->inputs()[i]->defaultVal());
        }
        ASSERT_EQ(v1->passes().size(), v2->passes().size());
        for (size_t i = 0; i < v1->passes().size(); ++i) {
            const ISFPass& a = v1->passes()[i];
            const ISFPass& b = v2->passes()[i];
            EXPECT_EQ(a.target, b.target);
            EXPECT_EQ(a.persistent, b.persistent) << entry.path() << " pass " << i;
            EXPECT_EQ(a.floatTarget, b.floatTarget);
            EXPECT_EQ(a.widthExpression, b.widthExpression);
            EXPECT_EQ(a.heightExpression, b.heightExpression);
        }
        auto upgraded = nlohmann::json::parse(v1->upgradedJSONString());
        EXPECT_FALSE(upgraded.contains("PERSISTENT_BUFFERS"));
        EXPECT_EQ(upgraded["ISFVSN"], "2");
    }
}

TEST(ISFDocTest, VersionOneReferenceUpgradeMatchesOurs) {
    auto original = ISFDoc::fromFile(kFixtures / "v1/version1.fs");
    auto upgraded = ISFDoc::fromFile(kFixtures / "v1/version1.upgraded.fs");  // lower-case "persistent"
    ASSERT_TRUE(original->valid() && upgraded->valid());
    EXPECT_EQ(original->isfVersion(), 1);
    ASSERT_TRUE(original->vertexSource().has_value());  // version1.vs next to it
    EXPECT_EQ(original->vertexPath().filename(), "version1.vs");
    ASSERT_EQ(original->passes().size(), upgraded->passes().size());
    for (size_t i = 0; i < original->passes().size(); ++i) {
        EXPECT_EQ(original->passes()[i].target, upgraded->passes()[i].target);
        EXPECT_EQ(original->passes()[i].persistent, upgraded->passes()[i].persistent);
    }
    EXPECT_TRUE(original->isPersistentTarget("buffer1"));

    // Recognised as version 1 by its vv_ names only, so its target stays temporary.
    auto basic = ISFDoc::fromFile(kFixtures / "v1/version1_basic.fs");
    EXPECT_EQ(basic->isfVersion(), 1);
    EXPECT_FALSE(basic->isPersistentTarget("buffer1"));
}

TEST(ISFDocTest, PersistentBuffersObjectFormCarriesSizeAndPrecision) {
    auto doc = ISFDoc::fromSource(header(R"({
        "PERSISTENT_BUFFERS": {"acc": {"WIDTH": "$WIDTH/2", "HEIGHT": 10, "FLOAT": true}},
        "PASSES": [{"TARGET": "acc"}, {}]})"));
    ASSERT_TRUE(doc->valid()) << doc->error()->message;
    EXPECT_TRUE(doc->passes()[0].persistent);
    EXPECT_TRUE(doc->passes()[0].floatTarget);
    EXPECT_EQ(doc->passes()[0].widthExpression, "$WIDTH/2");
    EXPECT_EQ(doc->passes()[0].heightExpression, "10");

    auto unused = ISFDoc::fromSource(header(R"({"PERSISTENT_BUFFERS": ["never"], "PASSES": [{}]})"));
    ASSERT_TRUE(unused->valid());
    EXPECT_EQ(unused->unrenderedBufferNames(), std::vector<std::string>{"never"});
    EXPECT_EQ(unused->warnings().size(), 1u);
}

TEST(ISFDocTest, ImportedImagesResolveInsideTheShaderFolderOnly) {
    auto fixture = ISFDoc::fromFile(kFixtures / "tests/Test-ImportedImage.fs");
    ASSERT_EQ(fixture->imports().size(), 1u);
    EXPECT_EQ(fixture->imports()[0].name, "blendImage");
    EXPECT_EQ(fixture->imports()[0].resolvedPaths.at(0).filename(), "Hexagon.tiff");

    TempFolder folder;
    folder.write("shaders/img/pic.png", "x");
    folder.write("secret.png", "x");
    auto arrayForm = ISFDoc::fromSource(header(R"({"IMPORTED": [{"NAME": "pic", "PATH": "./img/pic.png"}]})"),
                                        std::nullopt, folder.path() / "shaders");
    ASSERT_TRUE(arrayForm->valid()) << arrayForm->error()->message;
    EXPECT_EQ(arrayForm->imports()[0].resolvedPaths[0],
              std::filesystem::canonical(folder.path() / "shaders/img/pic.png"));

    struct Case {
        std::string json;
        std::string message;
    };
    const Case cases[] = {
        {R"({"IMPORTED": {"pic": {"PATH": "../secret.png"}}})", "leaves the shader's folder"},
        {R"({"IMPORTED": {"pic": {"PATH": "/etc/passwd"}}})", "leaves the shader's folder"},
        {R"({"IMPORTED": {"pic": {"PATH": "missing.png"}}})", "file not found"},
        {R"({"IMPORTED": {"pic": {}}})", "has no PATH"},
    };
    for (const Case& c : cases) {
        auto doc = ISFDoc::fromSource(header(c.json), std::nullopt, folder.path() / "shaders");
        ASSERT_FALSE(doc->valid()) << c.json;
        EXPECT_EQ(doc->error()->kind, ISFError::Kind::Import);
        EXPECT_NE(doc->error()->message.find(c.message), std::string::npos) << doc->error()->message;
    }
    auto unsaved = ISFDoc::fromSource(header(R"({"IMPORTED": {"pic": {"PATH": "pic.png"}}})"));
    ASSERT_FALSE(unsaved->valid());
    EXPECT_NE(unsaved->error()->message.find("no folder"), std::string::npos);
}

TEST(ISFDocTest, BodyKeepsTheLineNumbersOfTheFile) {
    std::string source = "/*{\n\"INPUTS\": []\n}*/\n\nvoid main() {}\n";
    auto doc = ISFDoc::fromSource(source);
    ASSERT_TRUE(doc->valid());
    EXPECT_EQ(doc->fragmentBody().size(), source.size());
    std::istringstream lines(doc->fragmentBody());
    std::string line;
    int number = 0, mainLine = 0;
    while (std::getline(lines, line)) {
        ++number;
        if (line.find("void main") != std::string::npos) mainLine = number;
    }
    EXPECT_EQ(mainLine, 5);
    EXPECT_EQ(doc->fragmentBody().find("INPUTS"), std::string::npos);
}

TEST(ISFDocTest, ToleratesWhatHandWrittenHeadersDo) {
    auto trailing = ISFDoc::fromSource(header(R"({"INPUTS": [{"NAME": "a", "TYPE": "float",},],})"));
    ASSERT_TRUE(trailing->valid()) << trailing->error()->message;
    EXPECT_EQ(trailing->warnings().size(), 1u);

    auto lowerCase = ISFDoc::fromSource(header(R"({"inputs": [{"name": "p", "type": "point2d", "default": [1, 2]}],
        "passes": [{"target": "buf", "persistent": "true"}]})"));
    ASSERT_TRUE(lowerCase->valid()) << lowerCase->error()->message;
    EXPECT_EQ(lowerCase->input("p")->attribType(), ISFAttribType::Point2D);
    EXPECT_EQ(lowerCase->input("p")->defaultVal(), ISFVal::makePoint2D(1, 2));
    EXPECT_TRUE(lowerCase->isPersistentTarget("buf"));

    auto bom = ISFDoc::fromSource("\xEF\xBB\xBF" + header("{}"));
    EXPECT_TRUE(bom->valid());

    auto latin1 = ISFDoc::fromSource(header("{\"CREDIT\": \"\xA9 someone\"}"));
    ASSERT_TRUE(latin1->valid()) << latin1->error()->message;
    EXPECT_EQ(latin1->credit(), "\xC2\xA9 someone");

    auto rgb = ISFDoc::fromSource(header(R"({"INPUTS": [{"NAME": "c", "TYPE": "color", "DEFAULT": [1, 0.5, 0]}]})"));
    EXPECT_EQ(rgb->input("c")->defaultVal(), ISFVal::makeColor(1, 0.5, 0, 1));
}

TEST(ISFDocTest, BadHeadersGiveReadableErrors) {
    struct Case {
        std::string source;
        ISFError::Kind kind;
        std::string message;
    };
    const Case cases[] = {
        {"void main() {}", ISFError::Kind::Header, "no ISF header"},
        {"/*{\"INPUTS\": []", ISFError::Kind::Header, "never closed"},
        {"/*{\n  \"INPUTS\": [\n  {\"NAME\": }\n]}*/", ISFError::Kind::Header, "line 3 column"},
        {header("[1, 2]"), ISFError::Kind::Header, "must be an object"},
        {header(R"({"INPUTS": 5})"), ISFError::Kind::Header, "INPUTS must be an array"},
        {header(R"({"INPUTS": [7]})"), ISFError::Kind::Header, "input 1 is not an object"},
        {header(R"({"INPUTS": [{"NAME": "x"}]})"), ISFError::Kind::Header, "has no TYPE"},
        {header(R"({"INPUTS": [{"NAME": "x", "TYPE": "vec3"}]})"), ISFError::Kind::Header, "unknown TYPE \"vec3\""},
        {header(R"({"INPUTS": [{"NAME": "my value", "TYPE": "float"}]})"), ISFError::Kind::Header,
         "not a valid GLSL name"},
        {header(R"({"INPUTS": [{"NAME": "gl_Thing", "TYPE": "float"}]})"), ISFError::Kind::Header, "reserves"},
        {header(R"({"INPUTS": [{"NAME": "TIME", "TYPE": "float"}]})"), ISFError::Kind::Header, "already uses"},
        {header(R"({"INPUTS": [{"NAME": "a", "TYPE": "float"}, {"NAME": "a", "TYPE": "bool"}]})"),
         ISFError::Kind::Header, "declared twice"},
        {header(R"({"INPUTS": [{"NAME": "a", "TYPE": "float", "DEFAULT": "loud"}]})"), ISFError::Kind::Header,
         "DEFAULT is not a float value"},
        {header(R"({"INPUTS": [{"NAME": "a", "TYPE": "image"}], "PASSES": [{"TARGET": "a"}]})"), ISFError::Kind::Pass,
         "has the name of an input"},
        {header(R"({"PASSES": [{"TARGET": "b", "WIDTH": "$WIDTH/"}]})"), ISFError::Kind::Pass, "pass 0 WIDTH"},
        {header(R"({"PASSES": [{"TARGET": "b", "HEIGHT": "$HEIGHT/0"}]})"), ISFError::Kind::Pass, "division by zero"},
        {header(R"({"PASSES": [{"TARGET": "b", "WIDTH": "$nothing"}]})"), ISFError::Kind::Pass, "unknown name"},
        {header(R"({"PASSES": [{"TARGET": "b", "WIDTH": [1]}]})"), ISFError::Kind::Pass, "must be a number or"},
        {header(R"({"PASSES": "two"})"), ISFError::Kind::Pass, "PASSES must be an array"},
        {header(R"({"PASSES": [{"TARGET": "two words"}]})"), ISFError::Kind::Pass, "not a valid GLSL name"},
    };
    for (const Case& c : cases) {
        auto doc = ISFDoc::fromSource(c.source);
        ASSERT_FALSE(doc->valid()) << c.source;
        EXPECT_EQ(doc->error()->kind, c.kind) << c.source << " → " << doc->error()->message;
        EXPECT_NE(doc->error()->message.find(c.message), std::string::npos) << doc->error()->message;
    }
}

TEST(ISFDocTest, HugeOrDeeplyNestedInputIsRefusedOrReadWithoutCrashing) {
    std::string big(ISFDoc::maxSourceBytes + 1, ' ');
    auto tooBig = ISFDoc::fromSource(big);
    ASSERT_FALSE(tooBig->valid());
    EXPECT_EQ(tooBig->error()->kind, ISFError::Kind::File);

    std::string deep = "/*{\"DESCRIPTION\": " + std::string(200000, '[') + std::string(200000, ']') + "}*/";
    auto deepDoc = ISFDoc::fromSource(deep);
    ASSERT_FALSE(deepDoc->valid());
    EXPECT_NE(deepDoc->error()->message.find("nested"), std::string::npos);

    std::string manyInputs = "{\"INPUTS\": [";
    for (int i = 0; i < 2000; ++i)
        manyInputs += std::string(i ? "," : "") + "{\"NAME\": \"v" + std::to_string(i) + "\", \"TYPE\": \"float\"}";
    manyInputs += "]}";
    auto many = ISFDoc::fromSource(header(manyInputs));
    ASSERT_FALSE(many->valid());
    EXPECT_NE(many->error()->message.find("more than 1024"), std::string::npos);

    auto missing = ISFDoc::fromFile(kFixtures / "tests/NoSuchShader.fs");
    ASSERT_FALSE(missing->valid());
    EXPECT_EQ(missing->error()->kind, ISFError::Kind::File);
}

}  // namespace
}  // namespace quillora::isf
