#include "render/isf/ISFSceneWrapper.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "model/chain/Chain.h"
#include "model/chain/ChainStateSnapshot.h"
#include "model/chain/ChainStateSnapshotManager.h"
#include "model/files/QuilloraFileManager.h"
#include "model/parameters/Parameter.h"
#include "model/global/RenderMutex.h"
#include "model/modulation/GlobalTime.h"
#include "model/project/Project.h"
#include "model/track/ISFRenderWrapper.h"
#include "model/track/StoredRendererPayload.h"
#include "model/track/VideoEffect.h"
#include "model/values/FloatValue.h"
#include "platform/coding/DecodingError.h"
#include "platform/coding/JSONCoding.h"
#include "platform/dispatch/MainQueue.h"
#include "platform/files/TemporaryFolder.h"
#include "platform/folders/StandardFolders.h"
#include "platform/gpu/Texture.h"
#include "platform/isf/ISFGLScene.h"
#include "model/track/ISFMixer.h"
#include "model/values/BoolValue.h"
#include "platform/undo/UndoManager.h"
#include "render/isf/BundledShaders.h"
#include "render/isf/ISFLayerTransform.h"
#include "render/isf/ISFResize.h"
#include "render/isf/ShaderPreset.h"
#include "render/isf/RenderPayloads.h"
#include "render/kit/ISFRenderKit.h"
#include "tests/model/support/RenderFrameDriver.h"
#include "tests/support/HeadlessGL.h"
#include "tests/support/LogCapture.h"

namespace quillora {
namespace {

namespace fs = std::filesystem;
using Wrapper = ISFSceneWrapper;
using Pixel = std::array<int, 4>;

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeFile(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

std::string fixture(const char* relative) { return readFile(fs::path(QUILLORA_FIXTURES_DIR) / relative); }

// A solid filter: fills the frame with "colour" (default opaque green).
const char* kSolidShader = R"(/*{"ISFVSN": "2", "INPUTS": [
    {"NAME": "level", "TYPE": "float", "DEFAULT": 1.0, "MIN": 0.0, "MAX": 1.0}]}*/
void main() { gl_FragColor = vec4(0.0, level, 0.0, 1.0); }
)";

// Every test runs with a private home, so the application folders are its own.
class ISFSceneWrapperTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto folder = TemporaryFolder::make("isfwrap");
        ASSERT_TRUE(folder.ok());
        home_ = std::make_unique<TemporaryFolder>(folder.take());
        StandardFolders::setOverride(StandardFolders::Folder::home, home_->path());
        QuilloraFileManager::resetCacheForTesting();
        BundledShaders::setFolder(fs::path(QUILLORA_SOURCE_DIR) / "shaders");
        Wrapper::setTrialDeadline(std::chrono::minutes(2));
        registerRenderPayloads();
    }
    void TearDown() override {
        testing::settle();
        Wrapper::setProjectShadersFolder(std::nullopt);
        BundledShaders::setFolder(std::nullopt);
        StandardFolders::resetOverrides();
        QuilloraFileManager::resetCacheForTesting();
    }

    static fs::path customFolder() { return QuilloraFileManager::folderURL(QuilloraFileManager::SubFolder::customISF); }

    static std::shared_ptr<Wrapper> read(const std::string& text) {
        return decodeFromBytes<std::shared_ptr<Wrapper>>(text);
    }
    static nlohmann::json write(const Wrapper& wrapper) { return encodeToJSON(wrapper); }

    static ISFShaderResponse backup(std::string id, std::string fragment, std::string title = "Saved") {
        ISFShaderResponse response;
        response.id = std::move(id);
        response.createdAt = "2025-01-01T00:00:00Z";
        response.title = std::move(title);
        response.rawFragmentSource = std::move(fragment);
        return response;
    }

    std::unique_ptr<TemporaryFolder> home_;
};

// --- Stored form ---

TEST_F(ISFSceneWrapperTest, BundledWrapperRoundTripsByteForByte) {
    std::string text = R"({"parameters":[],"isf_source":{"bundled":{"_0":"Resize"}}})";
    auto wrapper = read(text);
    EXPECT_TRUE(wrapper->shouldInflateParams);
    EXPECT_EQ(wrapper->name(), "Resize");
    EXPECT_EQ(wrapper->filename, (fs::path(QUILLORA_SOURCE_DIR) / "shaders" / "Resize.fs").string());
    EXPECT_EQ(dumpJSON(write(*wrapper)), dumpJSON(parseJSON(text)));
}

TEST_F(ISFSceneWrapperTest, StoredParametersAreKeptAndWrittenBack) {
    nlohmann::json stored = {{"parameters", parseJSON(fixture("parameters/shader_parameters.json"))},
                             {"isf_source", {{"bundled", {{"_0", "Feedback"}}}}}};
    auto wrapper = read(stored.dump());
    ASSERT_EQ(wrapper->parameters().size(), 7u);
    EXPECT_FALSE(wrapper->shouldInflateParams);
    EXPECT_EQ(wrapper->cachedParameters(), wrapper->parameters());
    EXPECT_EQ(write(*wrapper)["parameters"].size(), 7u);
    EXPECT_EQ(read(write(*wrapper).dump())->parameters().size(), 7u);
}

TEST_F(ISFSceneWrapperTest, EachDecodingIsANewWrapper) {
    std::string text = R"({"parameters":[],"isf_source":{"bundled":{"_0":"Resize"}}})";
    auto a = read(text);
    auto b = read(text);
    EXPECT_FALSE(*a == *b);
    EXPECT_NE(a->uuid(), b->uuid());
    EXPECT_FALSE(*Wrapper::initBundled("Resize") == *Wrapper::initBundled("Resize"));
}

TEST_F(ISFSceneWrapperTest, AChainSnapshotCapturesAndRecallsTheShadersInputs) {
    auto wrapper = Wrapper::initBundled("Resize");
    auto level = FloatValue::create(0.25f);
    wrapper->setParameters({Parameter::create("level", ParameterType::float_, level)});
    auto slot = VideoEffect::createEffect(ISFRenderWrapper::payload(ISFRenderWrapper::Kind::isf, wrapper));
    auto chain = Chain::createWithEffects({slot});
    auto manager = chain->stateSnapshotManager.get();
    testing::settle();

    manager->captureSnapshot(0, *chain);
    auto snapshot = manager->slots()[0];
    ASSERT_TRUE(snapshot);
    ASSERT_EQ(snapshot->effectStates.at(slot->id.uuidString()).parameters.size(), 1u);

    level->setInputValue(0.9f);
    testing::settle();
    EXPECT_TRUE(ChainStateSnapshotManager::compareSnapshot(*snapshot, *chain).edited);
    manager->recallSnapshot(snapshot, *chain);
    testing::settle();
    EXPECT_FLOAT_EQ(level->inputValue(), 0.25f);
}

TEST_F(ISFSceneWrapperTest, SourceNeedsExactlyOneCaseKey) {
    struct Case {
        const char* source;
        bool decodes;
    };
    const Case cases[] = {
        {R"({"bundled":{"_0":"Resize"},"custom":{"localPath":"/x.fs"}})", false},
        {R"({})", false},
        {R"({"bundled":{"_0":"Resize"},"somethingElse":1})", true},
        {R"({"bundled":{"_0":7}})", false},
        {R"({"custom":{}})", false},
        {R"({"api":{"_0":{"id":"abc"}}})", false},
        {R"("bundled")", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        if (c.decodes) {
            EXPECT_NO_THROW(decodeFromBytes<Wrapper::Source>(c.source));
        }
        std::string text = std::string(R"({"parameters":[],"isf_source":)") + c.source + "}";
        if (c.decodes) {
            EXPECT_NO_THROW(read(text));
        } else {
            try {
                read(text);
                ADD_FAILURE() << "decoded";
            } catch (const DecodingError& error) {
                EXPECT_EQ(error.kind(), DecodingError::Kind::typeMismatch);
                EXPECT_NE(std::string(error.what()).find("transform"), std::string::npos) << error.what();
            }
        }
    }
    try {
        decodeFromBytes<Wrapper::Source>(cases[0].source);
        ADD_FAILURE() << "decoded";
    } catch (const DecodingError& error) {
        EXPECT_NE(std::string(error.what()).find("Invalid number of keys found, expected one."), std::string::npos);
    }
}

TEST_F(ISFSceneWrapperTest, HostileParameterListsAreBoundedAndLoseOnlyBadElements) {
    EXPECT_THROW(read(R"({"parameters":"lots","isf_source":{"bundled":{"_0":"Resize"}}})"), DecodingError);
    EXPECT_THROW(read(R"({"isf_source":{"bundled":{"_0":"Resize"}}})"), DecodingError);

    nlohmann::json parameters = parseJSON(fixture("parameters/shader_parameters.json"));
    parameters.insert(parameters.begin() + 1, nlohmann::json{{"name", 3}, {"type", "float"}});
    auto mixed = read(nlohmann::json{{"parameters", parameters}, {"isf_source", {{"bundled", {{"_0", "Resize"}}}}}}.dump());
    EXPECT_EQ(mixed->parameters().size(), 7u);
    EXPECT_EQ(mixed->parameters()[1]->name, "on");

    nlohmann::json many = nlohmann::json::array();
    nlohmann::json one = parseJSON(fixture("parameters/shader_parameters.json"))[0];
    for (size_t i = 0; i < limits::maximumShaderParameters + 10; ++i) many.push_back(one);
    auto capped = read(nlohmann::json{{"parameters", many}, {"isf_source", {{"bundled", {{"_0", "Resize"}}}}}}.dump());
    EXPECT_EQ(capped->parameters().size(), limits::maximumShaderParameters);
}

TEST_F(ISFSceneWrapperTest, BundledNamesNeverLeaveTheShaderFolder) {
    for (const char* name : {"../shaders/Resize", "/etc/passwd", "", "Resize/..", "NoSuchShader"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(Wrapper::initBundled(name)->filename, "No File");
    }
}

TEST_F(ISFSceneWrapperTest, CustomWrapperWithoutBackupStoresTheFileAsItsBackup) {
    fs::path file = customFolder() / "Glow.fs";
    writeFile(file, "void main() { gl_FragColor = vec4(1.0); }");
    auto wrapper = Wrapper::initCustom(file.string(), std::nullopt);
    EXPECT_EQ(wrapper->name(), "Glow");
    EXPECT_EQ(wrapper->presetKey(), "custom:Glow.fs");

    nlohmann::json stored = write(*wrapper);
    const nlohmann::json& custom = stored["isf_source"]["custom"];
    EXPECT_EQ(custom["localPath"], file.string());
    const nlohmann::json& backup = custom["originalShader"];
    EXPECT_EQ(backup["rawFragmentSource"], "void main() { gl_FragColor = vec4(1.0); }");
    EXPECT_EQ(backup["rawVertexSource"], "");
    EXPECT_EQ(backup["id"], file.string());
    EXPECT_EQ(backup["title"], "Glow");
    EXPECT_EQ(read(stored.dump())->presetKey(), "custom:Glow.fs");

    // An edited file refreshes the backup; an unchanged one writes the source as it was.
    writeFile(file, "void main() { gl_FragColor = vec4(0.5); }");
    auto decoded = read(stored.dump());
    EXPECT_EQ(write(*decoded)["isf_source"]["custom"]["originalShader"]["rawFragmentSource"],
              "void main() { gl_FragColor = vec4(0.5); }");
    writeFile(file, "void main() { gl_FragColor = vec4(1.0); }");
    EXPECT_EQ(write(*read(stored.dump())), stored);
}

TEST_F(ISFSceneWrapperTest, BackupRecordsAreWrittenAsTheyWereRead) {
    fs::path file = customFolder() / "Same.fs";
    writeFile(file, "void main() {}");
    for (const char* record : {R"({"id":"x","rawFragmentSource":"void main() {}","rawVertexSource":""})",
                               R"({"id":"x","createdAt":"2025-01-01T00:00:00Z","title":"T","shaderType":"filter",
                                   "publicCategories":["Glow"],"rawFragmentSource":"void main() {}",
                                   "rawVertexSource":"","gpuComplexity":3})"}) {
        SCOPED_TRACE(record);
        nlohmann::json stored = {{"parameters", nlohmann::json::array()},
                                 {"isf_source", {{"custom", {{"localPath", file.string()},
                                                             {"originalShader", parseJSON(record)}}}}}};
        EXPECT_EQ(write(*read(stored.dump())), stored);
    }
}

TEST_F(ISFSceneWrapperTest, CustomWrapperWhoseFileIsGoneWritesItsSourceUnchanged) {
    std::string text = nlohmann::json{{"parameters", nlohmann::json::array()},
                                      {"isf_source", {{"custom", {{"localPath", (customFolder() / "Gone.fs").string()}}}}}}
                           .dump();
    auto wrapper = read(text);
    EXPECT_EQ(dumpJSON(write(*wrapper)), dumpJSON(parseJSON(text)));
}

TEST_F(ISFSceneWrapperTest, PresetKeys) {
    EXPECT_EQ(Wrapper::initBundled("Transform")->presetKey(), "bundled:Transform");
    fs::path file = customFolder() / "Kept.fs";
    writeFile(file, "x");
    EXPECT_EQ(Wrapper::initCustom(file.string(), backup("cloud-42", "x"))->presetKey(), "cloud-42");
    EXPECT_EQ(Wrapper::initCustom(file.string(), backup(file.string(), "x"))->presetKey(), "custom:Kept.fs");
}

// A project names files; it never makes the program read or write outside its shader folders.
TEST_F(ISFSceneWrapperTest, PathsOutsideTheShaderFoldersAreNeverRead) {
    fs::path outside = home_->path() / "secret.fs";
    writeFile(outside, "secret");
    auto plain = Wrapper::initCustom(outside.string(), std::nullopt);
    EXPECT_EQ(plain->filename, (customFolder() / "secret.fs").string());
    nlohmann::json stored = write(*plain);
    EXPECT_FALSE(stored["isf_source"]["custom"].contains("originalShader"));
    // It is written as the file it stands for, so the project reads the same way next time.
    EXPECT_EQ(stored["isf_source"]["custom"]["localPath"], (customFolder() / "secret.fs").string());
    EXPECT_EQ(dumpJSON(write(*read(dumpJSON(stored)))), dumpJSON(stored));
    // With that file present, the backup written beside it reads back to the same form.
    writeFile(customFolder() / "secret.fs", "void main() {}");
    // The record made for a file without one carries the file's own time, the same on every save.
    fs::last_write_time(customFolder() / "secret.fs",
                        std::chrono::file_clock::from_sys(std::chrono::sys_seconds(std::chrono::seconds(1000000000))));
    nlohmann::json withBackup = write(*Wrapper::initCustom(outside.string(), std::nullopt));
    EXPECT_TRUE(withBackup["isf_source"]["custom"].contains("originalShader"));
    EXPECT_EQ(withBackup["isf_source"]["custom"]["originalShader"]["createdAt"], "2001-09-09T01:46:40Z");
    EXPECT_EQ(dumpJSON(write(*read(dumpJSON(withBackup)))), dumpJSON(withBackup));

    auto healed = Wrapper::initCustom("/etc/../etc/passwd", backup("x", "void main() {}"));
    EXPECT_EQ(healed->filename, (customFolder() / "passwd").string());
    EXPECT_EQ(readFile(customFolder() / "passwd"), "void main() {}");
    EXPECT_EQ(readFile(outside), "secret");

    EXPECT_EQ(Wrapper::initCustom("..", backup("x", "void main() {}"))->filename, "No File");
}

// --- Construction and self-heal ---

TEST_F(ISFSceneWrapperTest, NamesDerivedFromFileNames) {
    const std::pair<const char*, const char*> cases[] = {
        {"Glow-2024-05-01T10-20-30-id-abc.fs", "Glow"},
        {"Glow-id-abc.fs", "Glow"},
        {"Glow.fs", "Glow"},
        {"Glow-2024-05-01.fs", "Glow-2024-05-01"},
    };
    for (auto [file, name] : cases) {
        SCOPED_TRACE(file);
        EXPECT_EQ(Wrapper::initCustom((customFolder() / file).string(), std::nullopt)->name(), name);
    }
    EXPECT_EQ(Wrapper::initCustom((customFolder() / "Any.fs").string(), backup("x", "y", "From Backup"))->name(),
              "From Backup");
}

TEST_F(ISFSceneWrapperTest, MissingCustomFileIsRestoredFromItsBackupOnce) {
    std::string gone = (home_->path() / "elsewhere" / "Wave.fs").string();
    ISFShaderResponse saved = backup("x", "void main() { gl_FragColor = vec4(0.25); }");
    saved.rawVertexSource = "void main() { isf_vertShaderInit(); }";
    testing::LogCapture log;
    auto first = Wrapper::initCustom(gone, saved);
    fs::path restored = customFolder() / "Wave.fs";
    EXPECT_EQ(first->filename, restored.string());
    EXPECT_EQ(std::get<Wrapper::Custom>(first->isfSource).localPath, restored.string());
    EXPECT_EQ(readFile(restored), saved.rawFragmentSource);
    EXPECT_EQ(readFile(customFolder() / "Wave.vs"), saved.rawVertexSource);
    EXPECT_EQ(log.linesStartingWith("✅ [ISFSceneWrapper+custom] restored").size(), 1u);

    auto writtenAt = fs::last_write_time(restored);
    auto second = Wrapper::initCustom(gone, saved);
    EXPECT_EQ(second->filename, restored.string());
    EXPECT_EQ(fs::last_write_time(restored), writtenAt);
}

TEST_F(ISFSceneWrapperTest, RestoreAvoidsADifferentFileOfTheSameName) {
    writeFile(customFolder() / "Wave.fs", "someone else's shader");
    ISFShaderResponse saved = backup("x", "void main() {}");
    auto path = Wrapper::restoreFromBackup("/gone/Wave.fs", saved);
    ASSERT_TRUE(path);
    EXPECT_EQ(path->filename().string(), Wrapper::restoredFileName("Wave.fs", "void main() {}"));
    EXPECT_EQ(readFile(customFolder() / "Wave.fs"), "someone else's shader");
    EXPECT_EQ(readFile(*path), "void main() {}");
    EXPECT_EQ(Wrapper::restoreFromBackup("/gone/Wave.fs", saved), path);

    EXPECT_EQ(Wrapper::restoredFileName("Wave.fs", ""), "Wave-restored-811c9dc5.fs");
    EXPECT_EQ(Wrapper::restoredFileName("Wave.fs", "a"), "Wave-restored-e40c292c.fs");
    EXPECT_FALSE(Wrapper::restoreFromBackup("/gone/Empty.fs", backup("x", "")));
    EXPECT_FALSE(Wrapper::restoreFromBackup("/gone/None.fs", std::nullopt));
    EXPECT_FALSE(fs::exists(customFolder() / "Empty.fs"));
}

TEST_F(ISFSceneWrapperTest, ProjectPackagedShaderIsCopiedIntoTheCustomFolder) {
    fs::path extracted = home_->path() / "extracted";
    fs::create_directories(extracted);
    writeFile(extracted / "Packed.fs", "packed");
    Wrapper::setProjectShadersFolder(extracted);
    auto wrapper = Wrapper::initCustom("/Users/someone/Packed.fs", std::nullopt);
    EXPECT_EQ(wrapper->filename, (customFolder() / "Packed.fs").string());
    EXPECT_EQ(readFile(customFolder() / "Packed.fs"), "packed");
}

TEST_F(ISFSceneWrapperTest, ServiceShadersWithoutALibraryKeepTheirStoredForm) {
    EXPECT_THROW(Wrapper::initAPI(backup("cloud-1", "void main() {}"), false), DecodingError);
    nlohmann::json slot = {{"isf", {{"_0", {{"parameters", nlohmann::json::array()},
                                            {"isf_source", {{"api", {{"_0", {{"id", "cloud-1"},
                                                                             {"createdAt", "2025"},
                                                                             {"rawFragmentSource", "x"}}}}}}}}}}}};
    auto renderer = decodeFromJSON<ISFRenderWrapper>(slot);
    EXPECT_TRUE(std::dynamic_pointer_cast<StoredRendererPayload>(renderer.payloadObject()));
    EXPECT_EQ(encodeToJSON(renderer), slot);
}

// Shader slots stored in older forms survive a read and a write untouched.
TEST_F(ISFSceneWrapperTest, FixtureShaderSlotsRoundTripUnchanged) {
    nlohmann::json slotText = parseJSON(fixture("chain/slot_full.json"));
    auto slot = decodeFromJSON<std::shared_ptr<VideoEffect>>(slotText);
    EXPECT_EQ(encodeToJSON(*slot)["renderer"], slotText["renderer"]);

    nlohmann::json legacy = parseJSON(fixture("chain/chain_legacy.json"));
    for (const auto& stored : legacy["effects"]) {
        if (!stored.contains("renderer") || !stored["renderer"].contains("isf")) continue;
        auto renderer = decodeFromJSON<ISFRenderWrapper>(stored["renderer"]);
        EXPECT_EQ(encodeToJSON(renderer), stored["renderer"]);
    }

    nlohmann::json current = {{"isf", {{"_0", {{"parameters", nlohmann::json::array()},
                                               {"isf_source", {{"bundled", {{"_0", "Resize"}}}}}}}}}};
    auto renderer = decodeFromJSON<ISFRenderWrapper>(current);
    EXPECT_TRUE(std::dynamic_pointer_cast<ISFSceneWrapper>(renderer.payloadObject()));
    EXPECT_EQ(renderer.name(), "Resize");
    EXPECT_EQ(encodeToJSON(renderer), current);
}

TEST_F(ISFSceneWrapperTest, RenderTimeFollowsSourceAndMultiplier) {
    auto project = Project::create();
    project->time().continousTime = 0.5f;
    project->time().constantTime = 0.25f;
    struct Case {
        uint16_t choice;
        double expected;
    };
    const Case cases[] = {
        {6, 0.0},                // no source
        {6 | (3 << 8), 0.0},     // no source, any multiplier
        {256, 0.5},              // time × x1
        {0 | (9 << 8), 96.0},    // time × x3 (192)
        {0, 1.5},                // time × skip1 (3)
        {5 | (2 << 8), 0.5},     // constant time × x2
        {0 | (200 << 8), 0.0},   // multiplier outside the list
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.choice);
        EXPECT_DOUBLE_EQ(Wrapper::renderTime(c.choice, project.get()), c.expected);
    }
}

// --- GPU ---

class ISFSceneWrapperGLTest : public ISFSceneWrapperTest {
protected:
    void SetUp() override {
        ISFSceneWrapperTest::SetUp();
        if (auto error = testing::makeHeadlessGLCurrent(); !error.empty()) GTEST_SKIP() << error;
        project_ = Project::create();
    }

    // A frame on this thread, as the render loop runs one.
    template <class Body>
    void frame(Body body) {
        std::lock_guard lock(renderMutex());
        beginRenderPass();
        body();
        endRenderPass();
    }

    Wrapper::Image renderOnce(Wrapper& wrapper, const Wrapper::Image& input, bool reuse = false,
                              gpu::ImageBuffer::Size size = {8, 8}) {
        Wrapper::Image out;
        frame([&] { out = wrapper.render(project_.get(), nullptr, input, Wrapper::noTimeSource, size, false, nullptr, reuse); });
        return out;
    }

    static Wrapper::Image solid(Pixel p, int width = 8, int height = 8) {
        auto texture = gpu::Texture::create(width, height, gpu::PixelFormat::RGBA8);
        std::vector<std::uint8_t> pixels(static_cast<size_t>(width * height * 4));
        for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<std::uint8_t>(p[i % 4]);
        texture->upload(std::span<const std::uint8_t>(pixels));
        return gpu::ImageBuffer::make(std::move(*texture));
    }
    static Pixel pixel(const gpu::ImageBuffer& buffer, int x, int y) {
        auto data = buffer.texture().readPixels();
        size_t i = static_cast<size_t>((y * buffer.width() + x) * 4);
        return {data[i], data[i + 1], data[i + 2], data[i + 3]};
    }
    static void setFloat(Wrapper& wrapper, const std::string& name, float value) {
        for (const auto& parameter : wrapper.parameters())
            if (parameter->name == name) parameter->value.get<FloatValue>()->setInputValue(value);
        testing::settle();
    }

    std::shared_ptr<Project> project_;
};

TEST_F(ISFSceneWrapperGLTest, ResizeShaderPassesTheImageThrough) {
    auto wrapper = Wrapper::initBundled("Resize");
    auto out = renderOnce(*wrapper, solid({200, 40, 10, 255}));
    ASSERT_TRUE(out);
    EXPECT_EQ(out->width(), 8);
    EXPECT_EQ(pixel(*out, 3, 3), (Pixel{200, 40, 10, 255}));
    testing::settle();
    EXPECT_FALSE(wrapper->hasFailedCompile);
    EXPECT_FALSE(wrapper->compilationError.get());
}

TEST_F(ISFSceneWrapperGLTest, QuadMappingWarpsIntoTheQuad) {
    auto wrapper = Wrapper::initBundled("QuadMapping");
    auto input = solid({255, 255, 255, 255});
    auto identity = renderOnce(*wrapper, input);
    testing::settle();
    ASSERT_TRUE(identity);
    EXPECT_EQ(pixel(*identity, 0, 0), (Pixel{255, 255, 255, 255}));
    EXPECT_EQ(pixel(*identity, 7, 7), (Pixel{255, 255, 255, 255}));
    ASSERT_EQ(wrapper->parameters().size(), 8u);

    // The left edge moves to the middle: the image fills the right half only.
    setFloat(*wrapper, "topLeftX", 0.75f);  // the input range -1…1 maps 0.75 to 0.5
    setFloat(*wrapper, "bottomLeftX", 0.75f);
    auto right = renderOnce(*wrapper, input);
    ASSERT_TRUE(right);
    EXPECT_EQ(pixel(*right, 1, 4), (Pixel{0, 0, 0, 0}));
    EXPECT_EQ(pixel(*right, 6, 4), (Pixel{255, 255, 255, 255}));
}

TEST_F(ISFSceneWrapperGLTest, FeedbackMixesTheTwoFrames) {
    auto wrapper = Wrapper::initBundled("Feedback");
    frame([&] { wrapper->inflate(project_.get(), true); });
    ASSERT_TRUE(wrapper->isf);
    auto& scene = *wrapper->isf;
    scene.setBufferForInputImageKey(solid({200, 0, 0, 255}), "originalInput");
    scene.setBufferForInputImageKey(solid({0, 0, 100, 255}), "feedbackInput");
    scene.setValueForInputKey(isf::ISFVal::makeFloat(0.5), "amount");
    auto out = scene.allocAndRenderToBufferSized({4, 4}, false, 0);
    ASSERT_TRUE(out);
    Pixel p = pixel(*out, 1, 1);
    EXPECT_NEAR(p[0], 100, 1);
    EXPECT_NEAR(p[2], 50, 1);
    EXPECT_TRUE(wrapper->parameters().empty());
}

TEST_F(ISFSceneWrapperGLTest, OnlyChangedValuesArePushedAfterTheFirstRender) {
    auto wrapper = Wrapper::initBundled("QuadMapping");
    renderOnce(*wrapper, solid({255, 255, 255, 255}));
    testing::settle();
    ASSERT_TRUE(wrapper->isf);
    auto& scene = *wrapper->isf;

    // A value set behind the wrapper's back stays: unchanged parameters are not sent again.
    scene.setValueForInputKey(isf::ISFVal::makeFloat(0.3), "topRightY");
    renderOnce(*wrapper, nullptr);
    EXPECT_NEAR(scene.valueForInputKey("topRightY").getFloat(), 0.3, 1e-6);

    setFloat(*wrapper, "topRightY", 0.75f);
    renderOnce(*wrapper, nullptr);
    EXPECT_NEAR(scene.valueForInputKey("topRightY").getFloat(), 0.5, 1e-6);

    // After a new scene everything is sent once.
    scene.setValueForInputKey(isf::ISFVal::makeFloat(0.3), "topRightY");
    wrapper->needsFullParameterPush = true;
    renderOnce(*wrapper, nullptr);
    EXPECT_NEAR(scene.valueForInputKey("topRightY").getFloat(), 0.5, 1e-6);
}

TEST_F(ISFSceneWrapperGLTest, ReusedBufferFollowsSizeAndPrecision) {
    ISFRenderKit::sharedBufferPool();
    auto wrapper = Wrapper::initBundled("Resize");
    auto input = solid({10, 20, 30, 255});
    auto first = renderOnce(*wrapper, input, true);
    auto second = renderOnce(*wrapper, input, true);
    ASSERT_TRUE(first);
    EXPECT_EQ(first, second);
    EXPECT_EQ(wrapper->cachedIntermediateBuffer, first);

    auto resized = renderOnce(*wrapper, input, true, {16, 8});
    ASSERT_TRUE(resized);
    EXPECT_NE(resized, first);
    EXPECT_EQ(resized->width(), 16);

    project_->cachedHDREnabled = true;
    auto hdr = renderOnce(*wrapper, input, true, {16, 8});
    ASSERT_TRUE(hdr);
    EXPECT_NE(hdr, resized);
    EXPECT_EQ(hdr->pixelType(), 0x140Bu);
    EXPECT_EQ(renderOnce(*wrapper, input, true, {16, 8}), hdr);
}

TEST_F(ISFSceneWrapperGLTest, CustomShaderIsTrialRenderedThenDrawn) {
    fs::path file = customFolder() / "Solid.fs";
    writeFile(file, kSolidShader);
    auto wrapper = Wrapper::initCustom(file.string(), std::nullopt);
    wrapper->inflate(project_.get(), false);
    testing::settle();
    ASSERT_TRUE(wrapper->isf);
    ASSERT_EQ(wrapper->parameters().size(), 1u);
    setFloat(*wrapper, "level", 0.5f);
    auto out = renderOnce(*wrapper, nullptr);
    ASSERT_TRUE(out);
    EXPECT_NEAR(pixel(*out, 2, 2)[1], 128, 1);
}

TEST_F(ISFSceneWrapperGLTest, ShaderPastItsDeadlineIsRefusedWithoutReachingTheFrame) {
    fs::path file = customFolder() / "Slow.fs";
    writeFile(file, kSolidShader);
    Wrapper::setTrialDeadline(std::chrono::milliseconds(0));
    auto wrapper = Wrapper::initCustom(file.string(), std::nullopt);
    testing::LogCapture log;
    wrapper->inflate(project_.get(), false);
    testing::settle();
    ASSERT_TRUE(wrapper->isf);
    EXPECT_TRUE(wrapper->hasFailedCompile);
    EXPECT_FALSE(wrapper->isf->programReady());
    ASSERT_TRUE(wrapper->compilationError.get());
    EXPECT_FALSE(wrapper->compilationError.get()->empty());
    // A refused scene stays until a reload: no further inflation.
    wrapper->inflate(project_.get(), false);
    EXPECT_EQ(log.linesStartingWith("[ISFSceneWrapper+inflate] INFLATING").size(), 1u);

    Wrapper::setTrialDeadline(std::chrono::minutes(2));
    EXPECT_TRUE(wrapper->reloadFromDisk(project_.get()));
    testing::settle();
    EXPECT_FALSE(wrapper->hasFailedCompile);
    EXPECT_FALSE(wrapper->compilationError.get());
}

TEST_F(ISFSceneWrapperGLTest, BrokenShaderFailsOnceAndPublishesItsError) {
    fs::path file = customFolder() / "Broken.fs";
    writeFile(file, "/*{\"ISFVSN\": \"2\"}*/\nvoid main() { oops(); }\n");
    auto wrapper = Wrapper::initCustom(file.string(), std::nullopt);
    testing::LogCapture log;
    wrapper->inflate(project_.get(), false);
    testing::settle();
    renderOnce(*wrapper, nullptr);
    renderOnce(*wrapper, nullptr);
    testing::settle();
    EXPECT_TRUE(wrapper->hasFailedCompile);
    ASSERT_TRUE(wrapper->compilationError.get());
    EXPECT_NE(wrapper->compilationError.get()->find("oops"), std::string::npos) << *wrapper->compilationError.get();
    EXPECT_EQ(log.linesStartingWith("[ISFSceneWrapper+inflate] INFLATING").size(), 1u);
}

TEST_F(ISFSceneWrapperGLTest, MissingBundledShaderSaysWhyItDoesNotRender) {
    auto wrapper = Wrapper::initBundled("NotShipped");
    EXPECT_EQ(wrapper->filename, "No File");
    testing::LogCapture log;
    renderOnce(*wrapper, nullptr);
    testing::settle();
    EXPECT_EQ(log.linesStartingWith("[ISFSceneWrapper+inflate] no self-heal available").size(), 1u);
    EXPECT_TRUE(wrapper->hasFailedCompile);
    EXPECT_TRUE(wrapper->compilationError.get());
}

TEST_F(ISFSceneWrapperGLTest, InflationMergesStoredParametersWithTheShadersInputs) {
    // Stored: "bottomLeftY" (still declared, with a value) and "gone" (no longer declared).
    nlohmann::json parameters = nlohmann::json::array(
        {{{"name", "gone"}, {"type", 0}, {"value", {{"float", {{"_0", {{"input_value", 0.9}}}}}}}},
         {{"name", "bottomLeftY"}, {"type", 0}, {"value", {{"float", {{"_0", {{"input_value", 0.25}}}}}}}}});
    auto wrapper = read(nlohmann::json{{"parameters", parameters},
                                       {"isf_source", {{"bundled", {{"_0", "QuadMapping"}}}}}}.dump());
    auto kept = wrapper->parameters()[1];
    wrapper->inflate(project_.get(), false);
    testing::settle();
    std::vector<std::string> names;
    for (const auto& parameter : wrapper->parameters()) names.push_back(parameter->name);
    EXPECT_EQ(names, (std::vector<std::string>{"topLeftX", "topLeftY", "topRightX", "topRightY", "bottomRightX",
                                               "bottomRightY", "bottomLeftX", "bottomLeftY", "gone"}));
    EXPECT_EQ(wrapper->parameters()[7], kept);
    EXPECT_EQ(wrapper->cachedParameters(), wrapper->parameters());
    EXPECT_FALSE(Wrapper::mergeParameters(wrapper->parameters(), *wrapper->isf, {}));
}

TEST_F(ISFSceneWrapperGLTest, ReleaseKeepsThePublishedListAndTearDownEmptiesIt) {
    auto wrapper = Wrapper::initBundled("QuadMapping");
    renderOnce(*wrapper, nullptr);
    testing::settle();
    ASSERT_EQ(wrapper->parameters().size(), 8u);
    wrapper->releaseScene();
    testing::settle();
    EXPECT_FALSE(wrapper->isf);
    EXPECT_TRUE(wrapper->cachedParameters().empty());
    EXPECT_EQ(wrapper->parameters().size(), 8u);
    wrapper->tearDown();
    testing::settle();
    EXPECT_TRUE(wrapper->parameters().empty());
}


// --- Presets ---

TEST_F(ISFSceneWrapperTest, PresetSetsMatchingParametersAndMixerAndUndoes) {
    nlohmann::json stored = {{"parameters", parseJSON(fixture("parameters/shader_parameters.json"))},
                             {"isf_source", {{"bundled", {{"_0", "Feedback"}}}}}};
    auto wrapper = read(stored.dump());
    auto amount = wrapper->parameters()[0]->value.get<FloatValue>();
    auto on = wrapper->parameters()[1]->value.get<BoolValue>();
    auto mixer = ISFMixer::create(ISFMixer::BlendMode::max, true);
    mixer->dryWet()->setInputValue(0.8f);
    testing::settle();

    ShaderPreset preset;
    preset.name = "Soft";
    preset.parameterValues = {
        {"amount", ParameterType::float_, {PresetValue::Float{0.75f}}},
        {"on", ParameterType::float_, {PresetValue::Float{0.0f}}},  // same name, other type: ignored
        {"missing", ParameterType::float_, {PresetValue::Float{0.1f}}},
    };
    preset.blendMode = "multiply";
    preset.mix = 0.4f;
    UndoManager undo;
    undo.setGroupsByEvent(false);
    wrapper->applyPreset(preset, mixer.get(), &undo);
    testing::settle();
    EXPECT_FLOAT_EQ(amount->inputValue(), 0.75f);
    EXPECT_TRUE(on->isOn());
    EXPECT_EQ(mixer->blendMode.get(), ISFMixer::BlendMode::multiplyBO);
    EXPECT_FLOAT_EQ(mixer->dryWet()->inputValue(), 0.4f);
    EXPECT_EQ(undo.undoActionName(), "Apply Preset 'Soft'");

    undo.undo();
    testing::settle();
    EXPECT_FLOAT_EQ(amount->inputValue(), 0.25f);
    EXPECT_EQ(mixer->blendMode.get(), ISFMixer::BlendMode::maxBO);
    EXPECT_FLOAT_EQ(mixer->dryWet()->inputValue(), 0.8f);

    // Text that names no mode leaves the mode; the mix still applies.
    preset.blendMode = "sparkle";
    wrapper->applyPreset(preset, mixer.get(), nullptr);
    testing::settle();
    EXPECT_EQ(mixer->blendMode.get(), ISFMixer::BlendMode::maxBO);
    EXPECT_FLOAT_EQ(mixer->dryWet()->inputValue(), 0.4f);
}

// --- Layer transform and resize stage ---

TEST_F(ISFSceneWrapperTest, StagesStoreTheirWrapperAndRefuseABadOne) {
    auto transform = std::make_shared<ISFLayerTransform>();
    EXPECT_EQ(transform->wrapper->presetKey(), "bundled:Transform");
    nlohmann::json stored = encodeToJSON(*transform);
    EXPECT_EQ(stored, parseJSON(R"({"wrapper":{"parameters":[],"isf_source":{"bundled":{"_0":"Transform"}}}})"));

    transform->wrapper->selectDefaults = {{"mode", 2}};
    auto copy = transform->copy();
    EXPECT_NE(copy->wrapper, transform->wrapper);
    EXPECT_EQ(copy->wrapper->selectDefaults, transform->wrapper->selectDefaults);

    const char* twoCases = R"({"wrapper":{"parameters":[],"isf_source":{"bundled":{"_0":"Resize"},"custom":{"localPath":"/a.fs"}}}})";
    for (auto decodeStage : {+[](const char* text) { decodeFromBytes<std::shared_ptr<ISFLayerTransform>>(text); },
                             +[](const char* text) { decodeFromBytes<std::shared_ptr<ISFResize>>(text); }}) {
        try {
            decodeStage(twoCases);
            ADD_FAILURE() << "decoded";
        } catch (const DecodingError& error) {
            EXPECT_EQ(error.kind(), DecodingError::Kind::typeMismatch);
            EXPECT_NE(std::string(error.what()).find("transform"), std::string::npos) << error.what();
        }
    }
    auto resize = decodeFromBytes<std::shared_ptr<ISFResize>>(
        R"({"wrapper":{"parameters":[],"isf_source":{"bundled":{"_0":"Resize"}}}})");
    EXPECT_EQ(resize->wrapper->name(), "Resize");
}

TEST_F(ISFSceneWrapperGLTest, ResizePassesThroughOnlyWhatIsAlreadyRight) {
    ISFRenderKit::sharedBufferPool();
    ISFResize stage;
    auto right = solid({1, 2, 3, 255});
    Wrapper::Image out;
    frame([&] { out = stage.resize(right, nullptr, project_.get(), {8, 8}, false); });
    EXPECT_EQ(out, right);
    EXPECT_FALSE(stage.wrapper->isf);  // nothing was built for it

    struct Case {
        const char* what;
        gpu::ImageBuffer::Size size;
        bool flipped;
        bool hdr;
    };
    const Case cases[] = {
        {"a fraction of a pixel off", {8, 7.5}, false, false},
        {"flipped", {8, 8}, true, false},
        {"8-bit under HDR is still fine", {8, 8}, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto input = solid({1, 2, 3, 255});
        input->setFlipped(c.flipped);
        project_->cachedHDREnabled = c.hdr;
        frame([&] { out = stage.resize(input, nullptr, project_.get(), c.size, true); });
        ASSERT_TRUE(out);
        if (std::string(c.what) == "8-bit under HDR is still fine") {
            EXPECT_EQ(out, input);
        } else {
            EXPECT_NE(out, input);
            EXPECT_EQ(pixel(*out, 2, 2), (Pixel{1, 2, 3, 255}));
        }
    }
}

// A slot pushes its parameters before it renders, without the input; texture inputs fed from
// the input still see it.
TEST_F(ISFSceneWrapperGLTest, InputFedTexturesAreBoundWhenTheSlotPushedFirst) {
    fs::path file = customFolder() / "Second.fs";
    writeFile(file, R"(/*{"ISFVSN": "2", "INPUTS": [{"NAME": "inputImage", "TYPE": "image"},
        {"NAME": "blendImage", "TYPE": "image"}]}*/
void main() { gl_FragColor = IMG_THIS_NORM_PIXEL(blendImage); }
)");
    auto wrapper = Wrapper::initCustom(file.string(), std::nullopt);
    wrapper->inflate(project_.get(), false);
    testing::settle();
    ASSERT_TRUE(wrapper->isf);
    auto input = solid({0, 90, 180, 255});
    Wrapper::Image out;
    frame([&] {
        wrapper->updateRenderValues(nullptr, project_.get(), nullptr);
        out = wrapper->render(project_.get(), nullptr, input, Wrapper::noTimeSource, {8, 8}, true, nullptr, false);
    });
    ASSERT_TRUE(out);
    EXPECT_EQ(pixel(*out, 4, 4), (Pixel{0, 90, 180, 255}));
}

}  // namespace
}  // namespace quillora
