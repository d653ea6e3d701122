#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "model/parameters/Parameter.h"
#include "model/parameters/RendererIndexSource.h"
#include "model/track/RendererPayload.h"
#include "platform/coding/CodingFwd.h"
#include "platform/gpu/ImageBuffer.h"
#include "platform/observe/ObservableObject.h"
#include "platform/observe/Published.h"
#include "platform/uuid/UUID.h"
#include "render/isf/ISFShaderResponse.h"

namespace quillora {

namespace isf {
class ISFGLScene;
class ISFTrialRender;
}  // namespace isf

class Chain;
class ISFMixer;
class Project;
class Track;
class UndoManager;
struct ShaderPreset;

// One ISF shader instance: where its file comes from, its parameters and, built lazily on first
// render, its GL scene. The render thread reads only the render-side copies (cachedParameters,
// the scene and the flags); the main thread owns the published name, compile error and parameters.
//
// A shader from outside the application (a user file, a service record, a project's backup) is
// compiled and first rendered on a worker context with a deadline before the render thread uses
// it, so a shader that never finishes cannot stall frames.
class ISFSceneWrapper : public RendererPayload,
                        public RendererIndexSource,
                        public ObservableObject,
                        public std::enable_shared_from_this<ISFSceneWrapper> {
    struct Token {};

public:
    using Image = std::shared_ptr<gpu::ImageBuffer>;
    using ParameterList = std::vector<std::shared_ptr<Parameter>>;

    struct API {
        ISFShaderResponse response;
    };
    struct Bundled {
        std::string name;
    };
    struct Custom {
        std::string localPath;
        std::optional<ISFShaderResponse> originalShader;
    };
    using Source = std::variant<API, Bundled, Custom>;

    // Time choice of a render: low byte the time source's case index (6: none), high byte the
    // multiplier's case index.
    static constexpr uint16_t noTimeSource = 6;
    static constexpr uint16_t continuousTimeX1 = 256;

    // None of them touches the GPU.
    // Whether an absolute path lies inside the application's shader folders (or the folder a
    // project's shaders were unpacked into): the only places shader files are read from.
    static bool liesInShaderFolders(const std::filesystem::path& path);
    static std::shared_ptr<ISFSceneWrapper> initBundled(std::string name);
    // Throws a value-not-found DecodingError "Failed to save ISF file" when the record cannot be
    // written to disk.
    static std::shared_ptr<ISFSceneWrapper> initAPI(ISFShaderResponse response, bool temporary);
    // A path outside the application's shader folders is never read: the file of that name in the
    // custom shader folder stands for it (restored from the backup when missing).
    static std::shared_ptr<ISFSceneWrapper> initCustom(std::string localPath,
                                                       std::optional<ISFShaderResponse> backup);
    ISFSceneWrapper(Token, Source source);
    ~ISFSceneWrapper() override;

    // Identity of this instance; new for every construction, never stored.
    const UUID& uuid() const { return id_; }
    Source isfSource;
    // The display name (name()).
    Published<std::string> displayName{"", this};
    Published<std::optional<std::string>> compilationError{std::nullopt, this};
    std::optional<std::filesystem::path> thumbnail;
    // The fragment file the scene loads; "No File" for a bundled shader that is not installed.
    std::string filename;
    Parameter::SelectDefaults selectDefaults;

    // Render side.
    std::shared_ptr<isf::ISFGLScene> isf;
    Image cachedIntermediateBuffer;
    bool needsCompileCheck = false;
    bool hasFailedCompile = false;
    bool needsFullParameterPush = false;
    bool shouldInflateParams = true;

    const ParameterList& parameters() const { return parameters_.get(); }
    // Applies the shader's input metadata, publishes the list and refreshes cachedParameters
    // through the render-side write rule.
    void setParameters(ParameterList parameters);
    // Render side: the list the frame reads.
    const ParameterList& cachedParameters() const { return cachedParameters_; }

    // "bundled:" + name, the service record's id, or the backup's id (when it is not a path),
    // else "custom:" + the file name.
    std::string presetKey() const;

    // What "isf_source" stores: a custom source gains or refreshes its embedded backup from the
    // file on disk.
    Source sourceForEncoding() const;

    // Scene life cycle. inflate runs on the render thread inside a frame, or on the main thread
    // before the wrapper reaches a frame (its render-side results then follow the write rule).
    void inflate(Project* project, bool skipParameters);
    bool reloadFromDisk(Project* project);
    void compileCheck(isf::ISFGLScene& scene);
    static std::string compileErrorText(const isf::ISFGLScene& scene);
    void tearDown() override;
    void releaseScene();
    static std::optional<std::filesystem::path> restoreFromBackup(const std::string& localPath,
                                                                  const std::optional<ISFShaderResponse>& backup);
    static void verifyAgainstBackup(const std::filesystem::path& path, const std::optional<ISFShaderResponse>& backup);
    static std::optional<ParameterList> mergeParameters(const ParameterList& existing, const isf::ISFGLScene& scene,
                                                        const Parameter::SelectDefaults& selectDefaults);
    // "-restored-" name of a backup that must not overwrite a different file of the wanted name.
    static std::string restoredFileName(const std::string& wantedName, const std::string& fragment);

    // Render thread, inside the render pass.
    Image render(Project* project, Track* track, const Image& input, uint16_t timeChoice, gpu::ImageBuffer::Size size,
                 bool parametersAlreadyPushed, Chain* chain, bool reuseBuffer);
    void pushParameters(Track* track, Project* project, const Image& input, Chain* chain);
    static double renderTime(uint16_t timeChoice, Project* project);

    // The folder a project's packaged shaders were extracted to, while the project is read.
    static void setProjectShadersFolder(std::optional<std::filesystem::path> folder);
    // Main thread: sets the preset's values on the parameters of the same name and type and, with
    // a mixer, its blend mode (kept in the mixer's black-out family) and mix; registers an undo
    // step "Apply Preset '<name>'" that restores what was there.
    void applyPreset(const ShaderPreset& preset, ISFMixer* mixer, UndoManager* undoManager);

    // How long a shader from outside may take to compile and render its first frame.
    static void setTrialDeadline(std::chrono::milliseconds deadline);

    // {"api"|"bundled"|"custom": …}; zero or several case keys: "Invalid number of keys found, expected one.".
    static Source decodeSource(const Decoder& decoder);
    static void encodeSource(Encoder& encoder, const Source& source);
    // Stored form: "parameters" then "isf_source". Any failure is a type mismatch "transform".
    static std::shared_ptr<ISFSceneWrapper> decode(const Decoder& decoder);
    void encode(Encoder& encoder) const override;

    // RendererPayload.
    std::optional<UUID> id() const override { return id_; }
    std::string name() const override { return displayName.get(); }
    void releaseShaderScenes() override { releaseScene(); }
    void regenerateIDs() override;
    std::vector<std::shared_ptr<MappableParameter>> mappableParameters() const override;
    void updateRenderValues(Track* track, Project* project, Chain* chain) override;

    // RendererIndexSource: the shader's inputs, as the calling side sees them (the main thread
    // the published list, the render side its copy).
    std::vector<std::shared_ptr<Parameter>> indexSceneParameters() const override;

    friend bool operator==(const ISFSceneWrapper& a, const ISFSceneWrapper& b) { return a.id_ == b.id_; }

    // The stored kind name of shader slots.
    static constexpr const char* kindName = "isf";
    // Registers the reader of shader slots; a stored form that is not a scene wrapper's, or one
    // whose shader cannot be set up, is kept as it was read.
    static void registerPayloadReader();

private:
    struct PendingTrial;
    std::shared_ptr<isf::ISFGLScene> buildScene(const std::filesystem::path& file);
    bool fromOutside() const { return !std::holds_alternative<Bundled>(isfSource); }
    void disposeScene(std::shared_ptr<isf::ISFGLScene> scene);
    // The render-side write rule for this wrapper's render-side members: at once inside a frame,
    // else through renderMutexWrite (dropped when the wrapper is gone by then).
    void writeRenderSide(std::function<void(ISFSceneWrapper&)> write);

    UUID id_ = UUID::random();
    Published<ParameterList> parameters_{{}, this};
    ParameterList cachedParameters_;
    // Render side: the file the next inflation loads and the source it heals from.
    std::string cachedFilename_;
    Source cachedSource_;
    std::unique_ptr<PendingTrial> pendingTrial_;
    // A full push without an input left the input-fed texture inputs for the next render.
    bool inputTextureBindPending_ = false;
};

template <>
struct Coding<ISFSceneWrapper::Source> {
    static std::string typeName() { return "ISFSceneWrapper.Source"; }
    static ISFSceneWrapper::Source decode(const Decoder& decoder) { return ISFSceneWrapper::decodeSource(decoder); }
    static void encode(Encoder& encoder, const ISFSceneWrapper::Source& value) {
        ISFSceneWrapper::encodeSource(encoder, value);
    }
};

template <>
struct Coding<ISFSceneWrapper> {
    static std::string typeName() { return "ISFSceneWrapper"; }
    static std::shared_ptr<ISFSceneWrapper> decode(const Decoder& decoder) { return ISFSceneWrapper::decode(decoder); }
    static void encode(Encoder& encoder, const ISFSceneWrapper& value) { value.encode(encoder); }
};

}  // namespace quillora
