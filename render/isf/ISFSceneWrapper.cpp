#include "render/isf/ISFSceneWrapper.h"

#include <cctype>
#include <chrono>
#include <ctime>
#include <mutex>
#include <set>
#include <system_error>

#include <nlohmann/json.hpp>

#include "model/files/QuilloraFileManager.h"
#include "model/global/RenderMutex.h"
#include "model/modulation/GlobalTime.h"
#include "model/modulation/TimeMultiplier.h"
#include "model/modulation/TimeSource.h"
#include "model/project/Project.h"
#include "model/track/ISFMixer.h"
#include "model/track/OpaqueStoredForm.h"
#include "model/track/RendererPayloadRegistry.h"
#include "model/track/StoredRendererPayload.h"
#include "model/track/Track.h"
#include "model/values/BoolValue.h"
#include "model/values/ColorValue.h"
#include "model/values/FloatValue.h"
#include "model/values/Point2DValue.h"
#include "model/values/SelectValue.h"
#include "model/values/TextureValue.h"
#include "platform/coding/Codable.h"
#include "platform/coding/StoredLimits.h"
#include "platform/coding/StoredLists.h"
#include "platform/dispatch/MainQueue.h"
#include "platform/files/AtomicFile.h"
#include "platform/files/SafePath.h"
#include "platform/files/WholeFile.h"
#include "platform/gpu/BufferPool.h"
#include "platform/isf/ISFGLScene.h"
#include "platform/isf/ISFTrialRender.h"
#include "platform/log/Log.h"
#include "render/isf/BundledShaders.h"
#include "render/isf/ISFShaderSources.h"
#include "render/isf/ShaderPreset.h"
#include "platform/undo/UndoManager.h"
#include "render/kit/ISFRenderKit.h"
#include "render/textures/QuilloraTextureManager.h"
#include "render/values/TextureSourceResolver.h"

namespace quillora {
namespace {

using Folder = QuilloraFileManager::SubFolder;
namespace fs = std::filesystem;

constexpr const char* noFile = "No File";
// Frames a trial renders before a shader from outside reaches the render thread.
constexpr gpu::ImageBuffer::Size trialSize{64, 64};

struct Settings {
    std::mutex mutex;
    std::chrono::milliseconds trialDeadline{3000};
    std::optional<fs::path> projectShadersFolder;
};

Settings& settings() {
    static auto* instance = new Settings();
    return *instance;
}

std::optional<fs::path> projectShadersFolder() {
    std::lock_guard lock(settings().mutex);
    return settings().projectShadersFolder;
}

std::chrono::milliseconds trialDeadline() {
    std::lock_guard lock(settings().mutex);
    return settings().trialDeadline;
}

// Which pairs of file and backup were already compared in this run.
std::mutex shaderHealLock;
std::set<std::string>& shaderHealCheckedKeys() {
    static auto* keys = new std::set<std::string>();
    return *keys;
}

std::string threadDescription() { return MainQueue::isMainThread() ? "main" : "render"; }

bool isRegularFile(const fs::path& path) {
    std::error_code error;
    return !path.empty() && fs::is_regular_file(path, error);
}

// Shader files are only read inside the application's shader folders: a path stored in a
// project names a file, never a place.
bool liesInShaderFolders(const fs::path& path) {
    if (path.empty() || !path.is_absolute()) return false;
    for (Folder folder : {Folder::customISF, Folder::shaders, Folder::shadersTemp})
        if (SafePath::isInside(QuilloraFileManager::folderURL(folder), path)) return true;
    if (auto extracted = projectShadersFolder()) return SafePath::isInside(*extracted, path);
    return false;
}

bool isUsableShaderFile(const fs::path& path) { return liesInShaderFolders(path) && isRegularFile(path); }

// What a scene may load: an application shader or a file in the shader folders ("No File" and
// relative paths never resolve against the working folder).
bool isLoadable(const fs::path& path) {
    if (path.empty() || !path.is_absolute()) return false;
    if (liesInShaderFolders(path)) return true;
    auto bundled = BundledShaders::folder();
    return bundled && SafePath::isInside(*bundled, path);
}

std::optional<std::string> readText(const fs::path& path) {
    auto read = WholeFile::read(path, limits::maximumShaderSourceBytes);
    if (!read) return std::nullopt;
    return read.take();
}

fs::path vertexPath(const fs::path& fragment) {
    std::string text = fragment.string();
    if (text.size() >= 3 && text.compare(text.size() - 3, 3, ".fs") == 0) return text.substr(0, text.size() - 3) + ".vs";
    return text + ".vs";
}

std::string lastComponent(const std::string& path) { return fs::path(path).filename().string(); }

std::string isoTime(std::time_t time) {
    std::tm utc{};
    gmtime_r(&time, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text;
}

// When the file was last written, so every save of an unchanged file writes the same record;
// now when the file system cannot say.
std::string isoModificationTime(const fs::path& file) {
    std::error_code error;
    auto written = fs::last_write_time(file, error);
    if (error) return isoTime(std::time(nullptr));
    auto system = std::chrono::file_clock::to_sys(written);
    return isoTime(std::chrono::system_clock::to_time_t(
        std::chrono::time_point_cast<std::chrono::system_clock::duration>(system)));
}

// The name a shader file without metadata shows: its stem, without a "-YYYY-MM-DDT…" date stamp
// and without a "-id-…" suffix.
std::string derivedName(const std::string& localPath) {
    std::string stem = fs::path(localPath).stem().string();
    auto digits = [&](size_t at, size_t count) {
        for (size_t i = at; i < at + count; ++i)
            if (i >= stem.size() || !std::isdigit(static_cast<unsigned char>(stem[i]))) return false;
        return true;
    };
    for (size_t i = 0; i + 12 <= stem.size(); ++i) {
        if (stem[i] == '-' && digits(i + 1, 4) && stem[i + 5] == '-' && digits(i + 6, 2) && stem[i + 8] == '-' &&
            digits(i + 9, 2) && stem[i + 11] == 'T') {
            stem.resize(i);
            break;
        }
    }
    if (auto cut = stem.find("-id-"); cut != std::string::npos) stem.resize(cut);
    return stem;
}

void runOnMain(std::function<void()> work) {
    if (MainQueue::isMainThread()) {
        work();
    } else {
        MainQueue::async(std::move(work));
    }
}



}  // namespace

struct ISFSceneWrapper::PendingTrial {
    std::shared_ptr<isf::ISFTrialRender> trial;
    std::chrono::steady_clock::time_point startedAt;
};

ISFSceneWrapper::ISFSceneWrapper(Token, Source source) : isfSource(source), cachedSource_(std::move(source)) {}

void ISFSceneWrapper::writeRenderSide(std::function<void(ISFSceneWrapper&)> write) {
    if (isInRenderPass()) {
        write(*this);
        return;
    }
    renderMutexWrite([weak = weak_from_this(), write = std::move(write)] {
        if (auto wrapper = weak.lock()) write(*wrapper);
    });
}

ISFSceneWrapper::~ISFSceneWrapper() = default;

void ISFSceneWrapper::setTrialDeadline(std::chrono::milliseconds deadline) {
    std::lock_guard lock(settings().mutex);
    settings().trialDeadline = deadline;
}

void ISFSceneWrapper::setProjectShadersFolder(std::optional<std::filesystem::path> folder) {
    std::lock_guard lock(settings().mutex);
    settings().projectShadersFolder = std::move(folder);
}

std::shared_ptr<ISFSceneWrapper> ISFSceneWrapper::initBundled(std::string name) {
    auto wrapper = std::make_shared<ISFSceneWrapper>(Token{}, Bundled{name});
    auto path = BundledShaders::path(name);
    wrapper->filename = path ? path->string() : noFile;
    wrapper->cachedFilename_ = wrapper->filename;
    wrapper->displayName = name;
    return wrapper;
}

std::shared_ptr<ISFSceneWrapper> ISFSceneWrapper::initAPI(ISFShaderResponse response, bool temporary) {
    if (response.rawFragmentSource.find("//VERTEX_SHADER_START") != std::string::npos)
        logf("🔍 [ISFSceneWrapper+init] WARNING — rawFragmentSource contains VERTEX_SHADER_START marker! id=%s "
             "title=%s fragmentLen=%zu",
             response.id.c_str(), response.title.value_or("").c_str(), response.rawFragmentSource.size());
    auto path = ISFShaderSources::shared()->saveISF(response, temporary);
    if (!path)
        throw DecodingError::valueNotFound("ISFSceneWrapper", DecodingError::Context{{}, "Failed to save ISF file", nullptr});
    std::string title = response.title.value_or("");
    auto wrapper = std::make_shared<ISFSceneWrapper>(Token{}, API{std::move(response)});
    wrapper->filename = path->string();
    wrapper->cachedFilename_ = wrapper->filename;
    wrapper->displayName = title;
    return wrapper;
}

std::shared_ptr<ISFSceneWrapper> ISFSceneWrapper::initCustom(std::string localPath,
                                                             std::optional<ISFShaderResponse> backup) {
    auto wrapper = std::make_shared<ISFSceneWrapper>(Token{}, Custom{localPath, backup});
    Custom& custom = std::get<Custom>(wrapper->isfSource);
    auto adopt = [&](const fs::path& path) {
        wrapper->filename = path.string();
        custom.localPath = path.string();
    };
    std::optional<std::string> component = SafePath::sanitizedComponent(lastComponent(localPath));
    if (isUsableShaderFile(localPath)) {
        wrapper->filename = localPath;
        verifyAgainstBackup(localPath, backup);
    } else if (auto extracted = projectShadersFolder();
               extracted && component && isRegularFile(*extracted / *component)) {
        fs::path source = *extracted / *component;
        auto text = readText(source);
        auto target = SafePath::join(QuilloraFileManager::folderURL(Folder::customISF), *component);
        if (text && target && !AtomicFile::write(*target, *text)) {
            adopt(*target);
        } else {
            adopt(source);
        }
    } else if (auto restored = restoreFromBackup(localPath, backup)) {
        logf("✅ [ISFSceneWrapper+custom] restored missing file from embedded originalShader: %s",
             restored->c_str());
        adopt(*restored);
    } else if (liesInShaderFolders(localPath)) {
        wrapper->filename = localPath;
    } else {
        // Stands for the outside path: the file of that name in the custom folder, when it ever exists.
        // It is written back as that file too, so a project reads the same way every time.
        auto inside = component ? SafePath::join(QuilloraFileManager::folderURL(Folder::customISF), *component)
                                : std::nullopt;
        if (inside)
            adopt(*inside);
        else
            wrapper->filename = noFile;
    }
    wrapper->cachedFilename_ = wrapper->filename;
    wrapper->cachedSource_ = wrapper->isfSource;

    if (backup) {
        wrapper->displayName = backup->title.value_or("");
    } else if (auto sidecar = ISFShaderSources::shared()->sidecarDisplayName(localPath); sidecar && !sidecar->empty()) {
        wrapper->displayName = *sidecar;
    } else {
        wrapper->displayName = derivedName(localPath);
    }
    return wrapper;
}

void ISFSceneWrapper::setParameters(ParameterList parameters) {
    ISFShaderSources::shared()->applyInputMetadata(parameters, filename);
    parameters_ = parameters;
    renderMutexWrite([weak = weak_from_this(), parameters = std::move(parameters)]() mutable {
        if (auto wrapper = weak.lock()) wrapper->cachedParameters_ = std::move(parameters);
    });
}

std::string ISFSceneWrapper::presetKey() const {
    if (auto* api = std::get_if<API>(&isfSource)) return api->response.id;
    if (auto* bundled = std::get_if<Bundled>(&isfSource)) return "bundled:" + bundled->name;
    const Custom& custom = std::get<Custom>(isfSource);
    if (custom.originalShader && !custom.originalShader->id.starts_with("/")) return custom.originalShader->id;
    return "custom:" + lastComponent(filename);
}

ISFSceneWrapper::Source ISFSceneWrapper::sourceForEncoding() const {
    const Custom* custom = std::get_if<Custom>(&isfSource);
    if (!custom) return isfSource;
    fs::path file = isUsableShaderFile(filename) ? fs::path(filename) : fs::path(custom->localPath);
    if (!isUsableShaderFile(file)) return isfSource;
    auto fragment = readText(file);
    if (!fragment || fragment->empty()) return isfSource;
    std::string vertex = readText(vertexPath(file)).value_or("");
    Custom written = *custom;
    if (!custom->originalShader) {
        ISFShaderResponse backup;
        backup.id = custom->localPath;
        backup.createdAt = isoModificationTime(file);
        backup.title = displayName.get();
        backup.rawFragmentSource = *fragment;
        backup.rawVertexSource = vertex;
        backup.isFavorite = false;
        written.originalShader = std::move(backup);
        return written;
    }
    const ISFShaderResponse& backup = *custom->originalShader;
    bool fragmentDiffers = *fragment != backup.rawFragmentSource;
    bool vertexDiffers = !vertex.empty() && vertex != backup.rawVertexSource;
    if (!fragmentDiffers && !vertexDiffers) return isfSource;
    written.originalShader->rawFragmentSource = *fragment;
    if (!vertex.empty()) written.originalShader->rawVertexSource = vertex;
    return written;
}

std::string ISFSceneWrapper::restoredFileName(const std::string& wantedName, const std::string& fragment) {
    uint32_t hash = 2166136261u;
    for (unsigned char byte : fragment) {
        hash ^= byte;
        hash *= 16777619u;
    }
    char hex[9];
    std::snprintf(hex, sizeof hex, "%08x", hash);
    return fs::path(wantedName).stem().string() + "-restored-" + hex + ".fs";
}

std::optional<fs::path> ISFSceneWrapper::restoreFromBackup(const std::string& localPath,
                                                           const std::optional<ISFShaderResponse>& backup) {
    if (!backup || backup->rawFragmentSource.empty()) return std::nullopt;
    // A source too large to be read back would be rewritten on every restore.
    if (backup->rawFragmentSource.size() > limits::maximumShaderSourceBytes) return std::nullopt;
    auto name = SafePath::sanitizedComponent(lastComponent(localPath));
    if (!name) return std::nullopt;
    fs::path folder = QuilloraFileManager::folderURL(Folder::customISF);
    auto candidate = SafePath::join(folder, *name);
    if (!candidate) return std::nullopt;
    const std::string& fragment = backup->rawFragmentSource;
    fs::path target = *candidate;
    if (auto existing = readText(*candidate)) {
        if (*existing == fragment) return candidate;
        auto restored = SafePath::join(folder, restoredFileName(*name, fragment));
        if (!restored) return std::nullopt;
        if (auto previous = readText(*restored); previous && *previous == fragment) return restored;
        target = *restored;
    }
    if (AtomicFile::write(target, fragment)) return std::nullopt;
    if (!backup->rawVertexSource.empty()) (void)AtomicFile::write(vertexPath(target), backup->rawVertexSource);
    return target;
}

void ISFSceneWrapper::verifyAgainstBackup(const fs::path& path, const std::optional<ISFShaderResponse>& backup) {
    if (!backup || backup->rawFragmentSource.empty()) return;
    std::string key = path.string() + "|" + std::to_string(std::hash<std::string>()(backup->rawFragmentSource)) + "|" +
                      std::to_string(std::hash<std::string>()(backup->rawVertexSource));
    {
        std::lock_guard lock(shaderHealLock);
        if (!shaderHealCheckedKeys().insert(key).second) return;
    }
    auto fragment = readText(path);
    if (!fragment || *fragment != backup->rawFragmentSource)
        logf("[SHADERHEAL-DEBUG-MISMATCH] fragment differs from embedded backup — keeping disk: %s", path.c_str());
    if (!backup->rawVertexSource.empty()) {
        auto vertex = readText(vertexPath(path));
        if (!vertex || *vertex != backup->rawVertexSource)
            logf("[SHADERHEAL-DEBUG-MISMATCH] vertex %s from embedded backup — keeping disk: %s",
                 vertex ? "differs" : "missing", path.c_str());
    }
}

std::optional<ISFSceneWrapper::ParameterList> ISFSceneWrapper::mergeParameters(
    const ParameterList& existing, const isf::ISFGLScene& scene, const Parameter::SelectDefaults& selectDefaults) {
    ParameterList fresh = Parameter::parametersFromISFInputs(scene, selectDefaults);
    std::map<std::string, std::shared_ptr<Parameter>, std::less<>> byName;
    for (const auto& parameter : existing) byName.emplace(parameter->name, parameter);
    bool anyNew = false;
    for (const auto& parameter : fresh) anyNew = anyNew || !byName.contains(parameter->name);
    if (fresh.empty() || !anyNew) return std::nullopt;
    ParameterList merged;
    std::set<std::string, std::less<>> freshNames;
    for (const auto& parameter : fresh) {
        freshNames.insert(parameter->name);
        auto found = byName.find(parameter->name);
        merged.push_back(found != byName.end() ? found->second : parameter);
    }
    for (const auto& parameter : existing)
        if (!freshNames.contains(parameter->name)) merged.push_back(parameter);
    return merged;
}

std::shared_ptr<isf::ISFGLScene> ISFSceneWrapper::buildScene(const fs::path& file) {
    auto context = ISFRenderKit::sharedContext();
    if (!context) return nullptr;
    auto scene = std::make_shared<isf::ISFGLScene>(context, ISFRenderKit::defaultGLPixelFormat());
    if (isLoadable(file)) scene->useFile(file);
    return scene;
}

void ISFSceneWrapper::inflate(Project* /*project*/, bool skipParameters) {
    if (isf) {
        // A failed scene stays until a reload, so a broken shader is not rebuilt every frame.
        if (isf->programReady() || hasFailedCompile) return;
        if (!pendingTrial_)
            logf("[ISFSceneWrapper+inflate] AUTO-RECOVERY — programReady=false hasFailedCompile=false thread=%s",
                 threadDescription().c_str());
        if (isInRenderPass()) isf.reset();
    }

    fs::path file = cachedFilename_;
    std::shared_ptr<isf::ISFGLScene> scene;
    std::optional<std::string> trialError;
    if (!pendingTrial_) {
        bool exists = isRegularFile(file);
        logf("[ISFSceneWrapper+inflate] INFLATING — filename=%s fileExists=%s hasFailedCompile=%s thread=%s",
             file.c_str(), exists ? "true" : "false", hasFailedCompile ? "true" : "false",
             threadDescription().c_str());
        if (!exists) {
            std::optional<fs::path> healed;
            if (auto* api = std::get_if<API>(&cachedSource_)) {
                healed = ISFShaderSources::shared()->saveISF(api->response, false);
                if (healed) logf("[ISFSceneWrapper+inflate] self-healed API shader, restored=%s", healed->c_str());
            } else if (auto* custom = std::get_if<Custom>(&cachedSource_)) {
                healed = restoreFromBackup(custom->localPath, custom->originalShader);
                if (healed) custom->localPath = healed->string();
                if (healed)
                    logf("[ISFSceneWrapper+inflate] self-healed custom shader from embedded backup, restored=%s",
                         healed->c_str());
            }
            if (healed) {
                file = *healed;
                cachedFilename_ = file.string();
                // The model side follows on the main thread; the render side already loads the restored file.
                runOnMain([weak = weak_from_this(), path = file.string()] {
                    auto wrapper = weak.lock();
                    if (!wrapper) return;
                    wrapper->filename = path;
                    if (auto* custom = std::get_if<Custom>(&wrapper->isfSource)) custom->localPath = path;
                });
            } else {
                logLine("[ISFSceneWrapper+inflate] no self-heal available — scene will NOT render");
            }
        }
        auto context = ISFRenderKit::sharedContext();
        if (!context) {
            logLine("[ISFSceneWrapper+inflate] no renderKit context — scene will NOT render");
            return;
        }
        if (!fromOutside()) {
            scene = buildScene(file);
            if (!scene) {
                logLine("[ISFSceneWrapper+inflate] ISFGLScene init returned nil");
                return;
            }
        } else {
            pendingTrial_ = std::make_unique<PendingTrial>();
            pendingTrial_->startedAt = std::chrono::steady_clock::now();
            pendingTrial_->trial = isf::ISFTrialRender::start(
                [file, loadable = isLoadable(file)](isf::ISFGLScene& trialScene) {
                    if (loadable) trialScene.useFile(file);
                },
                trialSize, context,
                ISFRenderKit::defaultGLPixelFormat());
        }
    }
    if (pendingTrial_) {
        auto deadline = trialDeadline();
        auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                             pendingTrial_->startedAt);
        // The render thread only looks; other threads wait out the deadline.
        auto wait = isInRenderPass() ? std::chrono::milliseconds(0) : std::max(deadline - elapsed, std::chrono::milliseconds(0));
        isf::ISFTrialRender::Outcome outcome = pendingTrial_->trial->wait(wait);
        if (outcome.status == isf::ISFTrialRender::Status::TimedOut && elapsed + wait < deadline) return;
        if (outcome.status == isf::ISFTrialRender::Status::Running) return;
        pendingTrial_.reset();
        scene = outcome.scene;
        if (outcome.status == isf::ISFTrialRender::Status::TimedOut || !scene) {
            trialError = outcome.errDict.contains("timeoutErrLog")
                             ? outcome.errDict["timeoutErrLog"]
                             : std::string("The shader did not finish its first frame in time");
            logf("[ISFSceneWrapper+inflate] trial render refused %s: %s", file.c_str(), trialError->c_str());
            // An empty scene that is never ready stands for the refused shader until a reload.
            auto context = ISFRenderKit::sharedContext();
            if (!context) return;
            scene = std::make_shared<isf::ISFGLScene>(context, ISFRenderKit::defaultGLPixelFormat());
        } else if (outcome.status == isf::ISFTrialRender::Status::Failed) {
            // The trial was the compile check: the scene is failed from the start.
            trialError = compileErrorText(*scene);
            logf("[ISFSceneWrapper+inflate] trial render failed %s", file.c_str());
        }
    }

    logf("[ISFPARAM-DEBUG-INFLATE] file=%s existingParams=%zu thread=%s", file.filename().c_str(),
         cachedParameters_.size(), threadDescription().c_str());
    ParameterList cached = cachedParameters_;
    std::optional<ParameterList> merged;
    bool inflateParams = shouldInflateParams;
    if (!skipParameters) {
        if (inflateParams) {
            // cachedParameters follows every assignment of the published list, so it stands for it here.
            if (cached.empty()) cached = Parameter::parametersFromISFInputs(*scene, selectDefaults);
            inflateParams = false;
        }
        if (!cached.empty()) {
            merged = mergeParameters(cached, *scene, selectDefaults);
            if (merged) {
                logf("[ISFPARAM-DEBUG-MERGE] file=%s added=%zd", file.filename().c_str(),
                     static_cast<ptrdiff_t>(merged->size()) - static_cast<ptrdiff_t>(cached.size()));
                cached = *merged;
            }
        }
    }
    writeRenderSide([scene, failed = trialError.has_value(), inflateParams, skipParameters,
                     cached](ISFSceneWrapper& wrapper) {
        wrapper.isf = scene;
        wrapper.needsCompileCheck = !failed;
        wrapper.hasFailedCompile = failed;
        wrapper.needsFullParameterPush = true;
        wrapper.shouldInflateParams = inflateParams;
        if (!skipParameters) wrapper.cachedParameters_ = cached;
    });

    runOnMain([weak = weak_from_this(), merged = std::move(merged), skipParameters, trialError,
               cached = std::move(cached)] {
        auto wrapper = weak.lock();
        if (!wrapper) return;
        wrapper->compilationError = trialError;
        if (merged) {
            wrapper->setParameters(*merged);
        } else if (!skipParameters && wrapper->parameters().empty() && !cached.empty()) {
            wrapper->setParameters(cached);
        }
    });
}

bool ISFSceneWrapper::reloadFromDisk(Project* /*project*/) {
    if (!isRegularFile(filename) || !isLoadable(filename)) return false;
    auto context = ISFRenderKit::sharedContext();
    if (!context) return false;
    std::shared_ptr<isf::ISFGLScene> scene;
    if (fromOutside()) {
        // An edited file is as untrusted as a new one: it reaches frames only after a trial.
        fs::path file = filename;
        auto outcome = isf::ISFTrialRender::start([file](isf::ISFGLScene& trialScene) { trialScene.useFile(file); },
                                                  trialSize, context, ISFRenderKit::defaultGLPixelFormat())
                           ->wait(trialDeadline());
        if (!outcome.scene) {
            compilationError = outcome.errDict.contains("timeoutErrLog")
                                   ? outcome.errDict["timeoutErrLog"]
                                   : std::string("The shader did not finish its first frame in time");
            return false;
        }
        scene = outcome.scene;
    } else {
        scene = buildScene(filename);
    }
    if (!scene) return false;
    ParameterList fresh = Parameter::parametersFromISFInputs(*scene, {});
    for (const auto& target : fresh)
        for (const auto& source : parameters())
            if (source->name == target->name && source->value.kind() == target->value.kind()) {
                target->value = source->value;
                break;
            }
    writeRenderSide([scene, path = filename](ISFSceneWrapper& wrapper) {
        wrapper.disposeScene(std::move(wrapper.isf));
        wrapper.isf = scene;
        wrapper.needsCompileCheck = true;
        wrapper.hasFailedCompile = false;
        wrapper.needsFullParameterPush = true;
        wrapper.shouldInflateParams = false;
        wrapper.cachedIntermediateBuffer.reset();
        wrapper.cachedFilename_ = path;
        wrapper.pendingTrial_.reset();
    });
    setParameters(std::move(fresh));
    compilationError = std::nullopt;
    return true;
}

void ISFSceneWrapper::disposeScene(std::shared_ptr<isf::ISFGLScene> scene) {
    // Runs on the render side (inside a frame or a render-side write): the render mutex is held,
    // so no frame is using the scene's inputs while they are purged.
    if (scene) scene->purgeInputGLTextures();
}

void ISFSceneWrapper::tearDown() {
    releaseScene();
    parameters_ = ParameterList{};
}

void ISFSceneWrapper::releaseScene() {
    writeRenderSide([](ISFSceneWrapper& wrapper) {
        wrapper.disposeScene(std::move(wrapper.isf));
        wrapper.isf.reset();
        wrapper.cachedParameters_.clear();
        wrapper.cachedIntermediateBuffer.reset();
        wrapper.pendingTrial_.reset();
    });
}

void ISFSceneWrapper::compileCheck(isf::ISFGLScene& scene) {
    if (!needsCompileCheck) return;
    needsCompileCheck = false;
    if (scene.programReady()) {
        logf("[ISFSceneWrapper+compileCheck] programReady=true — clearing hasFailedCompile thread=%s",
             threadDescription().c_str());
        hasFailedCompile = false;
        runOnMain([weak = weak_from_this()] {
            if (auto wrapper = weak.lock(); wrapper && wrapper->compilationError.get())
                wrapper->compilationError = std::nullopt;
        });
        return;
    }
    logf("[ISFSceneWrapper+compileCheck] programReady=false — setting hasFailedCompile=true thread=%s",
         threadDescription().c_str());
    hasFailedCompile = true;
    runOnMain([weak = weak_from_this(), text = compileErrorText(scene)] {
        if (auto wrapper = weak.lock()) wrapper->compilationError = text;
    });
}

std::string ISFSceneWrapper::compileErrorText(const isf::ISFGLScene& scene) {
    auto trimmed = [](std::string text) {
        auto blank = [](unsigned char c) { return std::isspace(c) != 0; };
        while (!text.empty() && blank(static_cast<unsigned char>(text.back()))) text.pop_back();
        size_t start = 0;
        while (start < text.size() && blank(static_cast<unsigned char>(text[start]))) ++start;
        return text.substr(start);
    };
    std::map<std::string, std::string> errors = scene.errDict();
    std::vector<std::string> lines;
    for (auto [key, prefix] : {std::pair{"fragErrLog", ""}, std::pair{"vertErrLog", "Vertex: "},
                               std::pair{"linkErrLog", "Linker: "}}) {
        auto found = errors.find(key);
        if (found == errors.end()) continue;
        std::string text = trimmed(found->second);
        if (!text.empty()) lines.push_back(prefix + text);
    }
    if (lines.empty() && !scene.fragmentShaderString().empty()) {
        std::string heading = "Fragment source (first 20 lines):\n";
        const std::string& source = scene.fragmentShaderString();
        size_t start = 0;
        for (int line = 0; line < 20 && start <= source.size(); ++line) {
            size_t end = source.find('\n', start);
            if (line > 0) heading += '\n';
            heading += source.substr(start, end == std::string::npos ? std::string::npos : end - start);
            if (end == std::string::npos) break;
            start = end + 1;
        }
        lines.push_back(heading);
    }
    if (lines.empty()) lines.push_back("GL error log unavailable (check NSLog output above for raw GL error)");
    std::string text;
    for (size_t i = 0; i < lines.size(); ++i) text += (i ? "\n" : "") + lines[i];
    return text;
}

double ISFSceneWrapper::renderTime(uint16_t timeChoice, Project* project) {
    unsigned sourceIndex = timeChoice & 0xffu;
    unsigned multiplierIndex = timeChoice >> 8;
    if (!project || sourceIndex >= noTimeSource || multiplierIndex >= std::size(allTimeMultipliers)) return 0;
    const GlobalTime& time = project->time();
    float clock = 0;
    switch (static_cast<TimeSource>(sourceIndex)) {
        case TimeSource::time: clock = time.continousTime; break;
        // The time base keeps no continuous audio clocks yet: the audio-driven phase stands in.
        case TimeSource::audioLow: clock = time.value(TimeSource::audioLow); break;
        case TimeSource::audioHigh: clock = time.value(TimeSource::audioHigh); break;
        case TimeSource::audioLowStatic: clock = time.audioLowTimeStatic; break;
        case TimeSource::audioHighStatic: clock = time.audioHighTimeStatic; break;
        case TimeSource::timeConstant: clock = time.constantTime; break;
    }
    return static_cast<double>(clock * factor(allTimeMultipliers[multiplierIndex]));
}

namespace {

ISFSceneWrapper::Image resolveTexture(const TextureValue& texture, const ISFSceneWrapper::Image& input,
                                      Project* project) {
    return TextureSourceResolver::shared().resolveTexture(texture.threadSource(), input, project);
}

void sendValue(isf::ISFGLScene& scene, const Parameter& parameter) {
    auto uniform = parameter.isfUniformValue();
    if (!uniform) return;
    std::visit(
        [&](const auto& value) {
            using T = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<T, bool>) {
                scene.setValueForInputKey(isf::ISFVal::makeBool(value), parameter.name);
            } else if constexpr (std::is_same_v<T, float>) {
                scene.setValueForInputKey(isf::ISFVal::makeFloat(value), parameter.name);
            } else if constexpr (std::is_same_v<T, int64_t>) {
                scene.setValueForInputKey(isf::ISFVal::makeLong(value), parameter.name);
            } else if constexpr (std::is_same_v<T, std::array<float, 4>>) {
                scene.setValueForInputKey(isf::ISFVal::makeColor(value[0], value[1], value[2], value[3]),
                                          parameter.name);
            } else {
                scene.setValueForInputKey(isf::ISFVal::makePoint2D(value[0], value[1]), parameter.name);
            }
        },
        *uniform);
}

}  // namespace

void ISFSceneWrapper::pushParameters(Track* track, Project* project, const Image& input, Chain* chain) {
    if (!isf) return;
    isf::ISFGLScene& scene = *isf;
    bool full = needsFullParameterPush;
    needsFullParameterPush = false;
    for (const auto& parameter : cachedParameters_) {
        bool changed = false;
        switch (parameter->value.kind()) {
            case ParameterValue::Kind::bool_:
                changed = parameter->value.get<BoolValue>()->updateForFrame(track, project, chain);
                break;
            case ParameterValue::Kind::float_:
                changed = parameter->value.get<FloatValue>()->updateForFrame(track, project, chain);
                break;
            case ParameterValue::Kind::color:
                changed = parameter->value.get<ColorValue>()->updateForFrame(track, project, chain);
                break;
            case ParameterValue::Kind::select:
                changed = parameter->value.get<SelectValue>()->updateForFrame(track, project, chain);
                break;
            case ParameterValue::Kind::point2d:
                changed = parameter->value.get<Point2DValue>()->updateForFrame(track, project, chain);
                break;
            case ParameterValue::Kind::text:
            case ParameterValue::Kind::texture: break;
        }
        if (!full && !changed) continue;
        if (auto* texture = parameter->value.get<TextureValue>()) {
            // A slot pushes before it renders and has no input yet: the render binds it then.
            if (!input && texture->threadSource().kind() == TextureSource::Kind::inputTexture) {
                inputTextureBindPending_ = true;
                continue;
            }
            if (auto image = resolveTexture(*texture, input, project))
                scene.setBufferForInputImageKey(std::move(image), parameter->name);
            continue;
        }
        sendValue(scene, *parameter);
    }
    if (!full) return;
    std::string line = "[ISFPARAM-DEBUG-PUSH] full push file=" + fs::path(cachedFilename_).filename().string();
    for (const auto& parameter : cachedParameters_) {
        line += " " + parameter->name;
        if (parameter->value.kind() != ParameterValue::Kind::float_) continue;
        auto uniform = parameter->isfUniformValue();
        if (uniform) line += "=" + std::to_string(std::get<float>(*uniform));
    }
    logLine(line);
}

ISFSceneWrapper::Image ISFSceneWrapper::render(Project* project, Track* track, const Image& input,
                                               uint16_t timeChoice, gpu::ImageBuffer::Size size,
                                               bool parametersAlreadyPushed, Chain* chain, bool reuseBuffer) {
    inflate(project, false);
    if (!isf) return nullptr;
    std::shared_ptr<isf::ISFGLScene> scene = isf;
    double time = renderTime(timeChoice, project);
    if (input) scene->setFilterInputImageBuffer(input);
    if (!parametersAlreadyPushed) pushParameters(track, project, input, chain);
    bool bindInputTextures = inputTextureBindPending_ && input;
    if (bindInputTextures) inputTextureBindPending_ = false;
    for (const auto& parameter : cachedParameters_) {
        auto* texture = parameter->value.get<TextureValue>();
        if (!texture) continue;
        if (texture->threadSource().kind() == TextureSource::Kind::inputTexture) {
            if (bindInputTextures) scene->setBufferForInputImageKey(input, parameter->name);
            continue;
        }
        if (auto image = resolveTexture(*texture, input, project))
            scene->setBufferForInputImageKey(std::move(image), parameter->name);
    }
    bool highPrecision = track && QuilloraTextureManager::shared().hasHighPrecisionConsumers(track->id);
    bool halfFloat = (project && project->cachedHDREnabled) || highPrecision;
    int flushMode = highPrecision ? isf::ISFGLScene::flushModeNone
                                  : (isf::ISFGLScene::flushModeFence | isf::ISFGLScene::flushModeFlush);
    int width = static_cast<int>(std::clamp(size.width, 1.0, double(isf::ISFGLScene::maxRenderDimension)));
    int height = static_cast<int>(std::clamp(size.height, 1.0, double(isf::ISFGLScene::maxRenderDimension)));

    Image buffer;
    auto pool = gpu::BufferPool::global();
    if (pool) {
        if (reuseBuffer) {
            Image cached = cachedIntermediateBuffer;
            bool reuse = cached && cached->width() == width && cached->height() == height &&
                         cached->isFloat() == halfFloat;
            buffer = reuse ? cached : (halfFloat ? pool->allocHalfFloatBuffer(width, height)
                                                 : pool->allocBGRTexSized(width, height));
            if (buffer && buffer != cached) cachedIntermediateBuffer = buffer;
        } else {
            buffer = halfFloat ? pool->allocHalfFloatBuffer(width, height) : pool->allocBuffer(width, height);
        }
    }
    if (buffer) {
        scene->setFlushMode(flushMode);
        scene->renderToBuffer(buffer, size, time);
    } else {
        buffer = scene->allocAndRenderToBufferSized(size, false, time);
    }
    compileCheck(*scene);
    return buffer;
}

void ISFSceneWrapper::updateRenderValues(Track* track, Project* project, Chain* chain) {
    pushParameters(track, project, nullptr, chain);
}

namespace {

// The blend mode named by preset text, in the mixer's black-out family; none for text that
// names no mode.
void applyBlendMode(ISFMixer& mixer, ISFMixer::BlendMode mode) {
    ISFMixer::BlendMode wanted =
        mixer.blackOut()->isOn() ? ISFMixer::blackOutVariant(mode) : ISFMixer::canonical(mode);
    if (wanted == mixer.blendMode.get()) return;
    mixer.blendMode = wanted;
    mixer.refreshActiveBlendMode();
}

}  // namespace

void ISFSceneWrapper::applyPreset(const ShaderPreset& preset, ISFMixer* mixer, UndoManager* undoManager) {
    std::vector<ParameterPresetValue> captured;
    for (const auto& parameter : parameters())
        if (auto value = parameter->presetValue()) captured.push_back(std::move(*value));

    for (const ParameterPresetValue& entry : preset.parameterValues) {
        for (const auto& parameter : parameters()) {
            if (parameter->name != entry.name || parameter->type != entry.type) continue;
            parameter->applyPresetValue(entry.value);
            break;
        }
    }

    std::optional<ISFMixer::BlendMode> previousMode;
    float previousMix = 0;
    if (mixer) {
        previousMode = mixer->blendMode.get();
        previousMix = mixer->dryWet()->inputValue();
        auto mode = preset.blendMode ? ISFMixer::blendModeFromRawValue(*preset.blendMode) : std::nullopt;
        if (mode) applyBlendMode(*mixer, *mode);
        if (preset.mix) mixer->dryWet()->setInputValue(*preset.mix);
    }

    if (!undoManager) return;
    std::shared_ptr<ISFMixer> heldMixer = mixer ? mixer->shared_from_this() : nullptr;
    UndoManager::registerUndoAction(
        "Apply Preset '" + preset.name + "'",
        [weak = weak_from_this(), captured = std::move(captured), heldMixer, previousMode, previousMix] {
            if (auto wrapper = weak.lock()) {
                for (const ParameterPresetValue& value : captured)
                    for (const auto& parameter : wrapper->parameters())
                        if (parameter->name == value.name) {
                            parameter->applyPresetValue(value.value);
                            break;
                        }
            }
            if (heldMixer && previousMode) {
                applyBlendMode(*heldMixer, *previousMode);
                heldMixer->dryWet()->setInputValue(previousMix);
            }
        },
        undoManager, this);
}

void ISFSceneWrapper::regenerateIDs() {
    id_ = UUID::random();
    for (const auto& parameter : parameters()) parameter->regenerateIds();
}

std::vector<std::shared_ptr<Parameter>> ISFSceneWrapper::indexSceneParameters() const {
    return MainQueue::isMainThread() ? parameters() : cachedParameters();
}

std::vector<std::shared_ptr<MappableParameter>> ISFSceneWrapper::mappableParameters() const {
    std::vector<std::shared_ptr<MappableParameter>> mappable;
    for (const auto& parameter : parameters()) {
        if (auto value = parameter->value.shared<FloatValue>()) mappable.push_back(value);
        if (auto value = parameter->value.shared<BoolValue>()) mappable.push_back(value);
        if (auto value = parameter->value.shared<SelectValue>()) mappable.push_back(value);
        if (auto value = parameter->value.shared<ColorValue>()) {
            mappable.push_back(value->h());
            mappable.push_back(value->s());
            mappable.push_back(value->v());
        }
        if (auto value = parameter->value.shared<Point2DValue>()) {
            mappable.push_back(value->x());
            mappable.push_back(value->y());
        }
    }
    return mappable;
}

ISFSceneWrapper::Source ISFSceneWrapper::decodeSource(const Decoder& decoder) {
    KeyedDecodingContainer container = decoder.container();
    int cases = 0;
    for (const std::string& key : container.allKeys())
        if (key == "api" || key == "bundled" || key == "custom") ++cases;
    if (cases != 1)
        throw DecodingError::typeMismatch("ISFSceneWrapper.Source", container,
                                          "Invalid number of keys found, expected one.");
    if (container.contains("api")) return API{container.nestedContainer("api").decode<ISFShaderResponse>("_0")};
    if (container.contains("bundled")) return Bundled{container.nestedContainer("bundled").decode<std::string>("_0")};
    KeyedDecodingContainer custom = container.nestedContainer("custom");
    return Custom{custom.decode<std::string>("localPath"), custom.decodeIfPresent<ISFShaderResponse>("originalShader")};
}

void ISFSceneWrapper::encodeSource(Encoder& encoder, const Source& source) {
    KeyedEncodingContainer container = encoder.container();
    if (auto* api = std::get_if<API>(&source)) {
        container.nestedContainer("api").encode("_0", api->response);
    } else if (auto* bundled = std::get_if<Bundled>(&source)) {
        container.nestedContainer("bundled").encode("_0", bundled->name);
    } else {
        const Custom& custom = std::get<Custom>(source);
        KeyedEncodingContainer inner = container.nestedContainer("custom");
        inner.encode("localPath", custom.localPath);
        inner.encodeIfPresent("originalShader", custom.originalShader);
    }
}

std::shared_ptr<ISFSceneWrapper> ISFSceneWrapper::decode(const Decoder& decoder) {
    try {
        KeyedDecodingContainer container = decoder.container();
        Source source = decodeSource(container.decoderForKey("isf_source"));
        std::shared_ptr<ISFSceneWrapper> wrapper;
        if (auto* api = std::get_if<API>(&source)) {
            wrapper = initAPI(std::move(api->response), false);
        } else if (auto* bundled = std::get_if<Bundled>(&source)) {
            wrapper = initBundled(std::move(bundled->name));
        } else {
            Custom& custom = std::get<Custom>(source);
            wrapper = initCustom(std::move(custom.localPath), std::move(custom.originalShader));
        }
        if (!container.contains("parameters"))
            throw DecodingError::keyNotFound(AnyCodingKey("parameters"),
                                             DecodingError::Context{container.codingPath(), "No parameters", nullptr});
        ParameterList parameters =
            decodeEachIfPresent<std::shared_ptr<Parameter>>(container, "parameters", limits::maximumShaderParameters)
                .value_or(ParameterList{});
        std::erase(parameters, nullptr);
        // Not yet seen by any frame: both lists are set here.
        ISFShaderSources::shared()->applyInputMetadata(parameters, wrapper->filename);
        wrapper->parameters_ = parameters;
        wrapper->cachedParameters_ = parameters;
        wrapper->shouldInflateParams = parameters.empty();
        return wrapper;
    } catch (const DecodingError&) {
        throw DecodingError::typeMismatch("ISFSceneWrapper", decoder, "transform");
    }
}

void ISFSceneWrapper::encode(Encoder& encoder) const {
    KeyedEncodingContainer container = encoder.container();
    UnkeyedEncodingContainer list = container.nestedUnkeyedContainer("parameters");
    for (const auto& parameter : parameters()) list.encode(*parameter);
    Encoder sourceEncoder = container.encoderForKey("isf_source");
    encodeSource(sourceEncoder, sourceForEncoding());
}

void ISFSceneWrapper::registerPayloadReader() {
    RendererPayloadRegistry::registerReader(kindName, [](const Decoder& decoder) -> std::shared_ptr<RendererPayload> {
        OpaqueStoredForm stored = OpaqueStoredForm::decode(decoder);
        try {
            return decode(decoder);
        } catch (const DecodingError& error) {
            logf("[ISFSceneWrapper] kept a shader slot as stored: %s", error.what());
            return std::make_shared<StoredRendererPayload>(ISFRenderWrapper::Kind::isf, std::move(stored));
        }
    });
}

bool ISFSceneWrapper::liesInShaderFolders(const fs::path& path) { return quillora::liesInShaderFolders(path); }

}  // namespace quillora
