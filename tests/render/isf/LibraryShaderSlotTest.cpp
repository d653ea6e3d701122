#include "render/isf/LibraryShaderSlot.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "model/files/QuilloraFileManager.h"
#include "model/track/ISFMixer.h"
#include "model/track/VideoEffect.h"
#include "platform/files/TemporaryFolder.h"
#include "platform/folders/StandardFolders.h"
#include "render/isf/ISFSceneWrapper.h"
#include "render/isf/ISFShaderResponse.h"
#include "render/isf/ISFShaderSources.h"
#include "tests/model/support/RenderFrameDriver.h"
#include "tests/support/LogCapture.h"

namespace quillora {
namespace {

namespace fs = std::filesystem;
using Folder = QuilloraFileManager::SubFolder;

void writeFile(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out << text;
}

// A shader library that writes every service record it is given into the shader folder.
class RecordingSources : public ISFShaderSources {
public:
    std::optional<fs::path> saveISF(const ISFShaderResponse& response, bool) override {
        saved.push_back(response.id);
        if (failSaving) return std::nullopt;
        fs::path file = QuilloraFileManager::folderURL(Folder::shaders) / "saved.fs";
        writeFile(file, response.rawFragmentSource);
        return file;
    }
    std::vector<std::string> saved;
    bool failSaving = false;
};

class LibraryShaderSlotTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto folder = TemporaryFolder::make("libslot");
        ASSERT_TRUE(folder.ok());
        home_ = std::make_unique<TemporaryFolder>(folder.take());
        auto other = TemporaryFolder::make("libslot-out");
        ASSERT_TRUE(other.ok());
        outside_ = std::make_unique<TemporaryFolder>(other.take());
        StandardFolders::setOverride(StandardFolders::Folder::home, home_->path());
        QuilloraFileManager::resetCacheForTesting();
        sources_ = std::make_shared<RecordingSources>();
        ISFShaderSources::install(sources_);
    }
    void TearDown() override {
        testing::settle();
        ISFShaderSources::install(nullptr);
        StandardFolders::resetOverrides();
        QuilloraFileManager::resetCacheForTesting();
    }

    static fs::path customFolder() { return QuilloraFileManager::folderURL(Folder::customISF); }

    static ISFShaderResponse entry(std::string id, std::string title = "Glow") {
        ISFShaderResponse response;
        response.id = std::move(id);
        response.title = std::move(title);
        response.rawFragmentSource = "void main() { gl_FragColor = vec4(1.0); }";
        return response;
    }

    static const ISFSceneWrapper::Source& sourceOf(const VideoEffect& slot) {
        auto wrapper = std::dynamic_pointer_cast<ISFSceneWrapper>(slot.renderer->payloadObject());
        if (!wrapper) throw std::runtime_error("not a shader slot");
        return wrapper->isfSource;
    }

    std::unique_ptr<TemporaryFolder> home_;
    std::unique_ptr<TemporaryFolder> outside_;
    std::shared_ptr<RecordingSources> sources_;
};

TEST_F(LibraryShaderSlotTest, WhichIdsOfTheLocalSourceNameAFile) {
    struct Case {
        const char* id;
        bool namesFile;
    };
    for (const Case& c : {Case{"shaders/glow.fs", true}, Case{"/home/me/glow", true}, Case{"x.fs.bak", true},
                          Case{"abc123", false}, Case{"glow-fx", false}})
        EXPECT_EQ(LibraryShaderSlot::namesShaderFile(c.id), c.namesFile) << c.id;
}

TEST_F(LibraryShaderSlotTest, SidecarReplacesOnlyTheFinalExtension) {
    struct Case {
        const char* shader;
        const char* sidecar;
    };
    for (const Case& c : {Case{"/s/glow.fs", "/s/glow.metadata.json"},
                          Case{"/s/my.fs.d/glow.fs", "/s/my.fs.d/glow.metadata.json"},
                          Case{"/s/glow.fs.fs", "/s/glow.fs.metadata.json"}, Case{"/s/glow", "/s/glow.metadata.json"}})
        EXPECT_EQ(LibraryShaderSlot::sidecarPath(c.shader), fs::path(c.sidecar)) << c.shader;
}

TEST_F(LibraryShaderSlotTest, LocalShaderFileInTheShaderFoldersMakesASlot) {
    fs::path file = customFolder() / "Glow.fs";
    writeFile(file, "void main() { gl_FragColor = vec4(1.0); }");
    testing::LogCapture log;
    for (EffectType type : {EffectType::layer, EffectType::effect}) {
        auto slot = LibraryShaderSlot::initISF(entry(file.string()), type, ShaderEntryOrigin::localShaderFiles);
        ASSERT_TRUE(slot);
        EXPECT_EQ(slot->renderType, type);
        EXPECT_EQ(slot->mixer()->blendMode.get(), ISFMixer::BlendMode::mix);
        EXPECT_EQ(slot->cachedRenderer().kind(), ISFRenderWrapper::Kind::isf);
        auto* custom = std::get_if<ISFSceneWrapper::Custom>(&sourceOf(*slot));
        ASSERT_TRUE(custom);
        EXPECT_EQ(fs::path(custom->localPath), fs::weakly_canonical(file));
    }
    EXPECT_EQ(log.linesStartingWith("[VideoEffect+isf]").size(), 6u);
    EXPECT_TRUE(sources_->saved.empty());
}

TEST_F(LibraryShaderSlotTest, LocalPathsOutsideTheShaderFoldersAreRefused) {
    fs::path secret = outside_->path() / "secret.fs";
    writeFile(secret, "void main() {}");
    fs::create_directories(customFolder());
    fs::create_symlink(secret, customFolder() / "link.fs");
    std::string climbing = (customFolder() / ".." / ".." / ".." / ".." / ".." / ".." / ".." / ".." / ".." / ".." /
                            secret.relative_path())
                               .string();
    for (const std::string& id : {secret.string(), climbing, std::string("relative/glow.fs"),
                                  (customFolder() / "link.fs").string(), std::string("/etc/passwd")}) {
        testing::LogCapture log;
        EXPECT_FALSE(LibraryShaderSlot::initISF(entry(id), EffectType::effect, ShaderEntryOrigin::localShaderFiles))
            << id;
        EXPECT_EQ(log.linesStartingWith("[VideoEffect+isf] FAILED").size(), 1u) << id;
    }
    EXPECT_TRUE(sources_->saved.empty());
}

TEST_F(LibraryShaderSlotTest, IdsFromTheLibraryNeverNameALocalFile) {
    fs::path file = customFolder() / "Glow.fs";
    writeFile(file, "void main() {}");
    for (const std::string& id : {file.string(), std::string("/etc/passwd"), std::string("abc123")}) {
        auto slot = LibraryShaderSlot::initISF(entry(id), EffectType::layer, ShaderEntryOrigin::library);
        ASSERT_TRUE(slot) << id;
        EXPECT_TRUE(std::holds_alternative<ISFSceneWrapper::API>(sourceOf(*slot))) << id;
        EXPECT_EQ(slot->mixer()->blendMode.get(), ISFMixer::BlendMode::mix);
    }
    EXPECT_EQ(sources_->saved, (std::vector<std::string>{file.string(), "/etc/passwd", "abc123"}));
}

TEST_F(LibraryShaderSlotTest, ALibraryShaderThatCannotBeSavedMakesNoSlot) {
    sources_->failSaving = true;
    testing::LogCapture log;
    EXPECT_FALSE(LibraryShaderSlot::initISF(entry("abc123"), EffectType::effect, ShaderEntryOrigin::library));
    auto lines = log.linesStartingWith("[VideoEffect+isf]");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "[VideoEffect+isf] id=abc123 custom=false title=Glow");
    EXPECT_EQ(lines[1], "[VideoEffect+isf] FAILED — wrapper is nil");
}

TEST_F(LibraryShaderSlotTest, SidecarFilenameNamesTheSlot) {
    struct Case {
        const char* sidecar;  // null: no sidecar
        const char* name;
    };
    fs::path file = customFolder() / "Glow.fs";
    writeFile(file, "void main() {}");
    for (const Case& c : {Case{R"({"filename":"Bright Glow","createdAt":"2025-01-01T00:00:00Z"})", "Bright Glow"},
                          Case{R"({"filename":""})", "Saved"}, Case{"not json", "Saved"},
                          Case{R"(["filename"])", "Saved"}, Case{nullptr, "Saved"}}) {
        fs::remove(customFolder() / "Glow.metadata.json");
        if (c.sidecar) writeFile(customFolder() / "Glow.metadata.json", c.sidecar);
        auto slot = LibraryShaderSlot::initISF(entry(file.string(), "Saved"), EffectType::effect,
                                               ShaderEntryOrigin::localShaderFiles);
        ASSERT_TRUE(slot);
        EXPECT_EQ(slot->name(), c.name) << (c.sidecar ? c.sidecar : "none");
    }
}

TEST_F(LibraryShaderSlotTest, ASidecarLinkedOutOfTheShaderFoldersIsNotRead) {
    fs::path file = customFolder() / "Glow.fs";
    writeFile(file, "void main() {}");
    writeFile(outside_->path() / "meta.json", R"({"filename":"Outside"})");
    fs::create_symlink(outside_->path() / "meta.json", customFolder() / "Glow.metadata.json");
    EXPECT_EQ(LibraryShaderSlot::sidecarFilename(file), std::nullopt);
}

}  // namespace
}  // namespace quillora
