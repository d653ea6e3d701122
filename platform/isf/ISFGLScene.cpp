#include "platform/isf/ISFGLScene.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <ctime>

#include "platform/clock/HostClock.h"
#include "platform/coding/StoredLimits.h"
#include "platform/gpu/BufferPool.h"
#include "platform/gpu/ContextFamily.h"
#include "platform/gpu/ContextObjects.h"
#include "platform/gpu/RenderTarget.h"
#include "platform/gpu/Texture.h"
#include "platform/isf/ISFAttrib.h"
#include "platform/isf/ISFDoc.h"
#include "platform/isf/ISFExpression.h"
#include "platform/isf/ISFImageLoader.h"
#include "platform/isf/ISFProgram.h"
#include "platform/isf/ISFShaderTranslator.h"
#include "platform/log/Log.h"

namespace quillora::isf {

namespace {

struct SamplerSlot {
    enum class Source { Input, Import, Target };
    std::string name;
    Source source = Source::Input;
    bool cube = false;
    bool audio = false;
    GLint rectLocation = -1;
    GLint sizeLocation = -1;
    GLint flipLocation = -1;
};

struct ValueSlot {
    std::shared_ptr<ISFAttrib> attrib;
    GLint location = -1;
};

struct AudioInput {
    std::vector<std::vector<float>> samples;
    bool dirty = false;
    std::shared_ptr<gpu::ImageBuffer> buffer;
};

// A cube map texture for imported cube images (the gpu layer's textures are 2-D only).
struct CubeTexture {
    GLuint id = 0;
    int size = 0;
    CubeTexture() = default;
    CubeTexture(const CubeTexture&) = delete;
    CubeTexture& operator=(const CubeTexture&) = delete;
    ~CubeTexture() {
        if (id && gpu::ContextFamily::ensureCurrent()) glDeleteTextures(1, &id);
    }
};

constexpr double maxTargetPixels = 8192.0 * 8192.0;

int clampDimension(double value) {
    if (!std::isfinite(value)) return 1;
    return static_cast<int>(std::clamp(std::floor(value), 1.0, static_cast<double>(ISFGLScene::maxRenderDimension)));
}

bool containsWord(std::string_view text, std::string_view word) {
    auto identChar = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
    for (size_t at = text.find(word); at != std::string_view::npos; at = text.find(word, at + word.size())) {
        bool before = at > 0 && identChar(text[at - 1]);
        bool after = at + word.size() < text.size() && identChar(text[at + word.size()]);
        if (!before && !after) return true;
    }
    return false;
}

// A fragment shader reads some of its inputs from a vertex shader of its own. When that companion
// file was left behind (or does not write them) the driver names each input in turn; say plainly
// what is missing. Empty when the link log speaks of none of the shader's inputs.
std::string unwrittenInputsNote(const ISFDoc& doc, const std::vector<std::string>& inputs, const std::string& linkLog) {
    std::vector<std::string> named;
    for (const std::string& name : inputs)
        if (containsWord(linkLog, ISFShaderTranslator::glslName(name))) named.push_back(name);
    if (named.empty()) return {};
    constexpr size_t listed = 6;
    std::string list;
    for (size_t i = 0; i < named.size() && i < listed; ++i) list += (i ? ", " : "") + named[i];
    if (named.size() > listed) list += " and " + std::to_string(named.size() - listed) + " more";
    std::string note = "the shader reads " + list + " from its vertex shader, but ";
    if (doc.vertexSource())
        return note + (doc.vertexPath().empty() ? "the vertex shader given"
                                                : "\"" + doc.vertexPath().filename().string() + "\"") +
               (named.size() == 1 ? " does not write it" : " does not write them");
    if (doc.path().empty()) return note + "no vertex shader was given";
    return note + "there is no \"" + ISFDoc::companionPath(doc.path()).filename().string() + "\" beside \"" +
           doc.path().filename().string() + "\"";
}

// Resamples one channel to width values: averaging for shrinking, linear for growing.
std::vector<float> resample(const std::vector<float>& in, int width) {
    std::vector<float> out(static_cast<size_t>(width), 0.0f);
    if (in.empty()) return out;
    size_t n = in.size();
    if (static_cast<size_t>(width) == n) return in;
    for (int x = 0; x < width; ++x) {
        if (static_cast<size_t>(width) < n) {
            size_t from = static_cast<size_t>(x) * n / static_cast<size_t>(width);
            size_t to = std::max(from + 1, static_cast<size_t>(x + 1) * n / static_cast<size_t>(width));
            double sum = 0;
            for (size_t i = from; i < to && i < n; ++i) sum += in[i];
            out[static_cast<size_t>(x)] = static_cast<float>(sum / static_cast<double>(to - from));
        } else {
            double position = width > 1 ? static_cast<double>(x) * static_cast<double>(n - 1) / (width - 1) : 0.0;
            size_t i = static_cast<size_t>(position);
            double t = position - static_cast<double>(i);
            float a = in[std::min(i, n - 1)], b = in[std::min(i + 1, n - 1)];
            out[static_cast<size_t>(x)] = static_cast<float>(a + (b - a) * t);
        }
    }
    return out;
}

void blit(const gpu::Texture& source, const gpu::ImageBuffer::Rect& from, bool flipped, const gpu::Texture& destination,
          int width, int height) {
    GLuint read = gpu::ContextObjects::framebufferFor(source);
    GLuint draw = gpu::ContextObjects::framebufferFor(destination);
    if (!read || !draw) return;
    auto x0 = static_cast<GLint>(from.x), y0 = static_cast<GLint>(from.y);
    auto x1 = static_cast<GLint>(from.x + from.width), y1 = static_cast<GLint>(from.y + from.height);
    if (flipped) std::swap(y0, y1);
    glBlitNamedFramebuffer(read, draw, x0, y0, x1, y1, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_LINEAR);
}

std::string memoryText(std::uint64_t bytes) {
    constexpr std::uint64_t kib = 1024, mib = kib * 1024;
    if (bytes >= mib) return std::to_string((bytes + mib - 1) / mib) + " MiB";
    if (bytes >= kib) return std::to_string((bytes + kib - 1) / kib) + " KiB";
    return std::to_string(bytes) + " bytes";
}

// What an imported 2-D image or cube map takes as a texture: 8-bit RGBA.
std::uint64_t importTextureBytes(std::uint64_t width, std::uint64_t height) { return width * height * 4; }

void clear(const gpu::Texture& texture) {
    GLuint framebuffer = gpu::ContextObjects::framebufferFor(texture);
    if (!framebuffer) return;
    const GLfloat zero[4] = {0, 0, 0, 0};
    glClearNamedFramebufferfv(framebuffer, GL_COLOR, 0, zero);
}

}  // namespace

struct ISFGLScene::State {
    std::shared_ptr<ISFDoc> doc;
    std::filesystem::path path;
    std::map<std::string, std::string> errors;
    ISFShaderTranslator::Result translation;
    std::optional<ISFProgram> program;
    bool ready = false;
    // Some pixels may go unwritten: the shader discards, or its own vertex shader moves the quad.
    bool partialCoverage = false;

    std::vector<SamplerSlot> samplers;
    std::vector<ValueSlot> values;
    GLint passIndexLocation = -1, renderSizeLocation = -1, timeLocation = -1, timeDeltaLocation = -1, dateLocation = -1,
          frameIndexLocation = -1;
    std::vector<ISFExpression> widthExpressions, heightExpressions;
    // For each pass, the first pass drawing into the same target (itself when it is the first).
    std::vector<size_t> firstPassOfTarget;

    std::map<std::string, std::shared_ptr<gpu::ImageBuffer>, std::less<>> inputImages;
    std::map<std::string, AudioInput, std::less<>> audio;
    std::map<std::string, std::shared_ptr<gpu::ImageBuffer>, std::less<>> imports;
    std::map<std::string, std::unique_ptr<CubeTexture>, std::less<>> cubeImports;
    std::map<std::string, std::shared_ptr<gpu::ImageBuffer>, std::less<>> targets;
    std::vector<std::shared_ptr<gpu::ImageBuffer>> retiredTargets;
    // Each pass's size and format for the frame being drawn; kept to spare an allocation a frame.
    struct PassPlan {
        int width = 0;
        int height = 0;
        gpu::PixelFormat format = gpu::PixelFormat::RGBA8;
        // On a target's first pass: the largest buffer any pass takes for that target.
        std::uint64_t largestTargetBytes = 0;
    };
    std::vector<PassPlan> passPlans;
    std::shared_ptr<gpu::ImageBuffer> placeholder;
    std::unique_ptr<CubeTexture> placeholderCube;
    std::shared_ptr<gpu::BufferPool> ownPool;
    // The textures of the imported images, counted against the texture budget with the passes.
    std::uint64_t importBytes = 0;

    std::int64_t frameIndex = 0;
    std::optional<double> lastRenderTime;
    DateSource dateSource;
    std::time_t dateSeconds = -1;
    std::tm localDate{};
    std::string lastRuntimeError;

    void addError(ISFError::Kind kind, const std::string& message) {
        std::string key(ISFError::dictionaryKey(kind));
        std::string& entry = errors[key];
        entry += entry.empty() ? message : "\n" + message;
        // Callers that show only the compile logs still see why loading stopped.
        if (kind != ISFError::Kind::Fragment && kind != ISFError::Kind::Vertex && kind != ISFError::Kind::Link &&
            kind != ISFError::Kind::Render && kind != ISFError::Kind::Timeout) {
            std::string& frag = errors["fragErrLog"];
            frag += frag.empty() ? message : "\n" + message;
        }
    }

    std::shared_ptr<gpu::BufferPool> pool(const std::shared_ptr<gpu::GLContext>& context,
                                          const gpu::GLPixelFormat& format) {
        if (auto global = gpu::BufferPool::global()) return global;
        if (!ownPool) ownPool = std::make_shared<gpu::BufferPool>(context, format);
        return ownPool;
    }
};

ISFGLScene::ISFGLScene(std::shared_ptr<gpu::GLContext> sharedContext, gpu::GLPixelFormat pixelFormat)
    : sharedContext_(std::move(sharedContext)),
      pixelFormat_(std::move(pixelFormat)),
      textureMemoryBudget_(limits::maximumShaderTextureBytes),
      state_(std::make_unique<State>()) {}

ISFGLScene::~ISFGLScene() = default;

void ISFGLScene::useFile(const std::filesystem::path& path) {
    load(ISFDoc::fromFile(path));
    state_->path = path;
}

void ISFGLScene::useSource(std::string_view fragmentSource, std::optional<std::string> vertexSource,
                           const std::filesystem::path& folder) {
    load(ISFDoc::fromSource(fragmentSource, std::move(vertexSource), folder));
}

const std::filesystem::path& ISFGLScene::filePath() const { return state_->path; }
const std::shared_ptr<ISFDoc>& ISFGLScene::doc() const { return state_->doc; }

const std::vector<std::shared_ptr<ISFAttrib>>& ISFGLScene::inputs() const {
    static const std::vector<std::shared_ptr<ISFAttrib>> none;
    return state_->doc ? state_->doc->inputs() : none;
}

std::shared_ptr<ISFAttrib> ISFGLScene::attribForInputKey(std::string_view key) const {
    return state_->doc ? state_->doc->input(key) : nullptr;
}

bool ISFGLScene::programReady() const { return state_->ready; }
std::map<std::string, std::string> ISFGLScene::errDict() const { return state_->errors; }
const std::string& ISFGLScene::fragmentShaderString() const { return state_->translation.fragmentShader; }
const std::string& ISFGLScene::vertexShaderString() const { return state_->translation.vertexShader; }
std::int64_t ISFGLScene::frameIndex() const { return state_->frameIndex; }

void ISFGLScene::setDateSource(DateSource source) { state_->dateSource = std::move(source); }

void ISFGLScene::setTextureMemoryBudget(std::uint64_t bytes) {
    textureMemoryBudget_ = std::min(bytes, limits::maximumShaderTextureBytes);
}

void ISFGLScene::load(std::shared_ptr<ISFDoc> doc) {
    DateSource dateSource = std::move(state_->dateSource);
    auto ownPool = std::move(state_->ownPool);
    state_ = std::make_unique<State>();
    state_->dateSource = std::move(dateSource);
    state_->ownPool = std::move(ownPool);
    State& s = *state_;
    s.doc = std::move(doc);
    if (!s.doc->valid()) {
        s.addError(s.doc->error()->kind, s.doc->error()->message);
        return;
    }
    s.translation = ISFShaderTranslator::translate(*s.doc);
    s.partialCoverage = containsWord(s.doc->fragmentBody(), "discard") || s.doc->vertexSource().has_value();

    std::map<std::string_view, size_t> firstPasses;
    for (const ISFPass& pass : s.doc->passes()) {
        s.firstPassOfTarget.push_back(firstPasses.try_emplace(pass.target, s.widthExpressions.size()).first->second);
        s.widthExpressions.push_back(
            ISFExpression::parse(pass.widthExpression.empty() ? "$WIDTH" : pass.widthExpression));
        s.heightExpressions.push_back(
            ISFExpression::parse(pass.heightExpression.empty() ? "$HEIGHT" : pass.heightExpression));
    }

    if (!gpu::ContextFamily::ensureCurrent()) {
        s.addError(ISFError::Kind::Fragment, "no GL context: " + gpu::ContextFamily::errorDescription());
        return;
    }
    ISFProgram::Outcome outcome = ISFProgram::build(s.translation.vertexShader, s.translation.vertexLines,
                                                    s.translation.fragmentShader, s.translation.fragmentLines);
    if (!outcome.vertexLog.empty()) s.addError(ISFError::Kind::Vertex, outcome.vertexLog);
    if (!outcome.fragmentLog.empty()) s.addError(ISFError::Kind::Fragment, outcome.fragmentLog);
    if (!outcome.linkLog.empty()) {
        std::string note = unwrittenInputsNote(*s.doc, s.translation.fragmentInputs, outcome.linkLog);
        s.addError(ISFError::Kind::Link, note.empty() ? outcome.linkLog : note + "\n" + outcome.linkLog);
    }
    if (!outcome.program) return;
    s.program = std::move(outcome.program);
    ISFProgram& program = *s.program;

    s.passIndexLocation = program.uniformLocation("PASSINDEX");
    s.renderSizeLocation = program.uniformLocation("RENDERSIZE");
    s.timeLocation = program.uniformLocation("TIME");
    s.timeDeltaLocation = program.uniformLocation("TIMEDELTA");
    s.dateLocation = program.uniformLocation("DATE");
    s.frameIndexLocation = program.uniformLocation("FRAMEINDEX");

    for (const auto& attrib : s.doc->inputs()) {
        if (attrib->attribName().empty() || attrib->isTexture()) continue;
        s.values.push_back({attrib, program.uniformLocation(ISFShaderTranslator::glslName(attrib->attribName()))});
    }
    int unit = 0;
    for (const auto& sampler : s.translation.samplers) {
        SamplerSlot slot;
        slot.name = sampler.name;
        slot.cube = sampler.cube;
        if (auto attrib = s.doc->input(sampler.name)) {
            slot.source = SamplerSlot::Source::Input;
            slot.audio =
                attrib->attribType() == ISFAttribType::Audio || attrib->attribType() == ISFAttribType::AudioFFT;
        } else if (std::any_of(s.doc->imports().begin(), s.doc->imports().end(),
                               [&](const ISFImport& i) { return i.name == sampler.name; })) {
            slot.source = SamplerSlot::Source::Import;
        } else {
            slot.source = SamplerSlot::Source::Target;
        }
        if (GLint location = program.uniformLocation(sampler.glslName); location >= 0)
            glProgramUniform1i(program.id(), location, unit);
        slot.rectLocation = program.uniformLocation("_" + sampler.glslName + "_imgRect");
        slot.sizeLocation = program.uniformLocation("_" + sampler.glslName + "_imgSize");
        slot.flipLocation = program.uniformLocation("_" + sampler.glslName + "_flip");
        s.samplers.push_back(std::move(slot));
        ++unit;
    }
    GLint maxUnits = 0;
    glGetIntegerv(GL_MAX_TEXTURE_IMAGE_UNITS, &maxUnits);
    if (unit > maxUnits) {
        s.addError(ISFError::Kind::Link, "the shader samples " + std::to_string(unit) + " images; this GL allows " +
                                             std::to_string(maxUnits));
        return;
    }

    // Every import is measured from its file's header before any is decoded, so that a shader
    // over the texture budget is refused at once rather than after decoding gigabytes.
    bool importsLoaded = true;
    std::map<std::filesystem::path, ISFImageLoader::Dimensions> measured;
    std::map<std::string, std::uint64_t, std::less<>> cubeSides;
    std::uint64_t importBytes = 0;
    for (const ISFImport& import : s.doc->imports()) {
        if (import.cube) {
            std::uint64_t side = 0;
            for (const std::filesystem::path& path : import.resolvedPaths) {
                ISFImageLoader::Dimensions face = ISFImageLoader::dimensions(path);
                if (!face.ok()) {
                    s.addError(ISFError::Kind::Import, "imported image \"" + import.name + "\": " + face.error);
                    importsLoaded = false;
                    break;
                }
                side = std::max<std::uint64_t>(side, static_cast<std::uint64_t>(std::max(face.width, face.height)));
            }
            cubeSides[import.name] = side;
            importBytes += 6 * importTextureBytes(side, side);
            continue;
        }
        const std::filesystem::path& path = import.resolvedPaths.front();
        if (measured.count(path)) continue;  // one texture serves every name of a file
        ISFImageLoader::Dimensions image = ISFImageLoader::dimensions(path);
        if (!image.ok()) {
            s.addError(ISFError::Kind::Import, "imported image \"" + import.name + "\": " + image.error);
            importsLoaded = false;
            continue;
        }
        importBytes += importTextureBytes(static_cast<std::uint64_t>(image.width),
                                          static_cast<std::uint64_t>(image.height));
        measured.emplace(path, std::move(image));
    }
    if (!importsLoaded) return;
    if (importBytes > textureMemoryBudget_) {
        s.addError(ISFError::Kind::Import, "the imported images need " + memoryText(importBytes) +
                                               " of texture memory; a shader may use " +
                                               memoryText(textureMemoryBudget_));
        return;
    }
    s.importBytes = importBytes;

    std::map<std::filesystem::path, std::shared_ptr<gpu::ImageBuffer>> decoded;
    for (const ISFImport& import : s.doc->imports()) {
        if (import.cube) {
            auto cube = std::make_unique<CubeTexture>();
            for (size_t face = 0; face < import.resolvedPaths.size(); ++face) {
                ISFImageLoader::Image image = ISFImageLoader::load(import.resolvedPaths[face]);
                if (!image.ok()) {
                    s.addError(ISFError::Kind::Import, "imported image \"" + import.name + "\": " + image.error);
                    importsLoaded = false;
                    break;
                }
                if (face == 0) {
                    cube->size = std::max(image.width, image.height);
                    if (static_cast<std::uint64_t>(cube->size) > cubeSides[import.name]) {
                        s.addError(ISFError::Kind::Import, "imported cube map \"" + import.name + "\": " +
                                                               import.resolvedPaths[face].string() +
                                                               " changed while it was read");
                        importsLoaded = false;
                        break;
                    }
                    glCreateTextures(GL_TEXTURE_CUBE_MAP, 1, &cube->id);
                    glTextureStorage2D(cube->id, 1, GL_RGBA8, cube->size, cube->size);
                    glTextureParameteri(cube->id, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
                    glTextureParameteri(cube->id, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
                }
                if (image.width != cube->size || image.height != cube->size) {
                    s.addError(ISFError::Kind::Import,
                               "imported cube map \"" + import.name + "\": every face must be square and of one size");
                    importsLoaded = false;
                    break;
                }
                // Cube faces are laid out top row first, unlike 2-D images in GL.
                std::vector<std::uint8_t> rows(image.pixels.size());
                size_t rowBytes = static_cast<size_t>(cube->size) * 4;
                for (size_t y = 0; y < static_cast<size_t>(cube->size); ++y)
                    std::copy_n(image.pixels.begin() + static_cast<std::ptrdiff_t>(y * rowBytes), rowBytes,
                                rows.end() - static_cast<std::ptrdiff_t>((y + 1) * rowBytes));
                GLint alignment = 4, unpackBuffer = 0;
                glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
                glGetIntegerv(GL_PIXEL_UNPACK_BUFFER_BINDING, &unpackBuffer);
                glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
                glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
                glTextureSubImage3D(cube->id, 0, 0, 0, static_cast<GLint>(face), cube->size, cube->size, 1, GL_RGBA,
                                    GL_UNSIGNED_BYTE, rows.data());
                glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
                glBindBuffer(GL_PIXEL_UNPACK_BUFFER, static_cast<GLuint>(unpackBuffer));
            }
            s.cubeImports[import.name] = std::move(cube);
            continue;
        }
        const std::filesystem::path& path = import.resolvedPaths.front();
        if (auto shared = decoded.find(path); shared != decoded.end()) {
            s.imports[import.name] = shared->second;
            continue;
        }
        ISFImageLoader::Image image = ISFImageLoader::load(path);
        if (!image.ok()) {
            s.addError(ISFError::Kind::Import, "imported image \"" + import.name + "\": " + image.error);
            importsLoaded = false;
            continue;
        }
        // The budget was reckoned from the header; a file that decodes larger (it was replaced
        // meanwhile) is not let past it.
        const ISFImageLoader::Dimensions& header = measured.at(path);
        if (image.width != header.width || image.height != header.height) {
            s.addError(ISFError::Kind::Import, "imported image \"" + import.name + "\": " + path.string() +
                                                   " changed while it was read");
            importsLoaded = false;
            continue;
        }
        auto texture = gpu::Texture::create(image.width, image.height, gpu::PixelFormat::RGBA8);
        if (!texture || !texture->upload(std::span<const std::uint8_t>(image.pixels))) {
            s.addError(ISFError::Kind::Import,
                       "imported image \"" + import.name + "\": the GL texture could not be made");
            importsLoaded = false;
            continue;
        }
        s.imports[import.name] = decoded[path] = gpu::ImageBuffer::make(std::move(*texture));
    }
    if (!importsLoaded) return;

    if (auto placeholder = gpu::Texture::create(1, 1, gpu::PixelFormat::RGBA8)) {
        const std::uint8_t transparent[4] = {0, 0, 0, 0};
        placeholder->upload(std::span<const std::uint8_t>(transparent, 4));
        s.placeholder = gpu::ImageBuffer::make(std::move(*placeholder));
    }
    if (std::any_of(s.samplers.begin(), s.samplers.end(), [](const SamplerSlot& slot) { return slot.cube; })) {
        s.placeholderCube = std::make_unique<CubeTexture>();
        s.placeholderCube->size = 1;
        glCreateTextures(GL_TEXTURE_CUBE_MAP, 1, &s.placeholderCube->id);
        glTextureStorage2D(s.placeholderCube->id, 1, GL_RGBA8, 1, 1);
        const std::uint8_t black[24] = {0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255,
                                        0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255};
        glTextureSubImage3D(s.placeholderCube->id, 0, 0, 0, 0, 1, 1, 6, GL_RGBA, GL_UNSIGNED_BYTE, black);
    }
    if (!s.placeholder) {
        s.addError(ISFError::Kind::Render, "the GL textures of the scene could not be made");
        return;
    }
    s.ready = true;
}

void ISFGLScene::setValueForInputKey(const ISFVal& value, std::string_view key) {
    if (auto attrib = attribForInputKey(key); attrib && !attrib->isTexture()) attrib->setCurrentVal(value);
}

ISFVal ISFGLScene::valueForInputKey(std::string_view key) const {
    auto attrib = attribForInputKey(key);
    return attrib ? attrib->currentVal() : ISFVal{};
}

void ISFGLScene::setFilterInputImageBuffer(std::shared_ptr<gpu::ImageBuffer> buffer) {
    setBufferForInputImageKey(std::move(buffer), "inputImage");
}

void ISFGLScene::setBufferForInputImageKey(std::shared_ptr<gpu::ImageBuffer> buffer, std::string_view key) {
    auto attrib = attribForInputKey(key);
    if (!attrib || !attrib->isTexture() || attrib->attribType() == ISFAttribType::Cube) return;
    if (attrib->attribType() == ISFAttribType::Audio || attrib->attribType() == ISFAttribType::AudioFFT) {
        // An audio input may also be fed a ready-made waveform image.
        AudioInput& audio = state_->audio[std::string(key)];
        audio.samples.clear();
        audio.dirty = false;
        audio.buffer = std::move(buffer);
        return;
    }
    if (buffer)
        state_->inputImages[std::string(key)] = std::move(buffer);
    else
        state_->inputImages.erase(std::string(key));
}

std::shared_ptr<gpu::ImageBuffer> ISFGLScene::bufferForInputImageKey(std::string_view key) const {
    if (auto found = state_->inputImages.find(key); found != state_->inputImages.end()) return found->second;
    if (auto found = state_->audio.find(key); found != state_->audio.end()) return found->second.buffer;
    return nullptr;
}

void ISFGLScene::setAudioSamplesForInputKey(const std::vector<std::vector<float>>& channels, std::string_view key) {
    auto attrib = attribForInputKey(key);
    if (!attrib || (attrib->attribType() != ISFAttribType::Audio && attrib->attribType() != ISFAttribType::AudioFFT))
        return;
    AudioInput& audio = state_->audio[std::string(key)];
    audio.samples.clear();
    for (const auto& channel : channels) {
        if (audio.samples.size() >= 64) break;
        audio.samples.emplace_back(
            channel.begin(), channel.begin() + static_cast<std::ptrdiff_t>(std::min<size_t>(channel.size(), 65536)));
    }
    audio.dirty = true;
}

void ISFGLScene::purgeInputGLTextures() {
    state_->inputImages.clear();
    state_->audio.clear();
}

std::shared_ptr<gpu::ImageBuffer> ISFGLScene::bufferForTarget(std::string_view name) const {
    auto found = state_->targets.find(name);
    return found == state_->targets.end() ? nullptr : found->second;
}

std::shared_ptr<gpu::ImageBuffer> ISFGLScene::bufferForImportedImage(std::string_view name) const {
    auto found = state_->imports.find(name);
    return found == state_->imports.end() ? nullptr : found->second;
}

std::shared_ptr<gpu::ImageBuffer> ISFGLScene::allocAndRenderToBufferSized(Size size, bool, double renderTime,
                                                                          PassDict* passDict) {
    if (!gpu::ContextFamily::ensureCurrent()) return nullptr;
    int width = clampDimension(size.width), height = clampDimension(size.height);
    auto pool = state_->pool(sharedContext_, pixelFormat_);
    auto buffer = gpu::isFloat(pixelFormat_.colorFormat) ? pool->allocHalfFloatBuffer(width, height)
                                                         : pool->allocBuffer(width, height);
    if (!buffer) {
        state_->errors["renderErrLog"] =
            "no " + std::to_string(width) + "×" + std::to_string(height) + " buffer could be allocated";
        return nullptr;
    }
    renderToBuffer(buffer, {static_cast<double>(width), static_cast<double>(height)}, renderTime, passDict);
    return buffer;
}

bool ISFGLScene::renderToBuffer(const std::shared_ptr<gpu::ImageBuffer>& output, Size size, double renderTime,
                                PassDict* passDict) {
    State& s = *state_;
    if (!output || !gpu::ContextFamily::ensureCurrent()) return false;
    output->waitUntilReadable();
    int width = std::min(clampDimension(size.width), output->width());
    int height = std::min(clampDimension(size.height), output->height());
    output->setSrcRect({0, 0, static_cast<double>(width), static_cast<double>(height)});
    output->setFlipped(false);

    auto renderError = [&](const std::string& message) {
        if (message != s.lastRuntimeError) logLine("[ISFGLScene] " + message);
        s.lastRuntimeError = message;
        s.errors["renderErrLog"] = message;
        return false;
    };
    if (!s.ready || !s.program) {
        clear(output->texture());
        return false;
    }

    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_FRAMEBUFFER_SRGB);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);

    ISFProgram& program = *s.program;
    GLuint programId = program.id();

    // Audio inputs whose samples changed become textures now.
    for (auto& [name, audio] : s.audio) {
        if (!audio.dirty) continue;
        audio.dirty = false;
        auto attrib = s.doc->input(name);
        size_t longest = 0;
        for (auto& channel : audio.samples) longest = std::max(longest, channel.size());
        int columns =
            attrib && attrib->maxSamples() ? *attrib->maxSamples() : static_cast<int>(std::max<size_t>(longest, 1));
        int rows = static_cast<int>(std::max<size_t>(audio.samples.size(), 1));
        bool wave = attrib && attrib->attribType() == ISFAttribType::Audio;
        std::vector<float> texels;
        texels.reserve(static_cast<size_t>(columns) * static_cast<size_t>(rows));
        for (int row = 0; row < rows; ++row) {
            std::vector<float> line = row < static_cast<int>(audio.samples.size())
                                          ? resample(audio.samples[static_cast<size_t>(row)], columns)
                                          : std::vector<float>(static_cast<size_t>(columns), 0.0f);
            for (float v : line) texels.push_back(wave ? v * 0.5f + 0.5f : v);
        }
        if (!audio.buffer || audio.buffer->width() != columns || audio.buffer->height() != rows ||
            audio.buffer->pixelFormat() != gpu::PixelFormat::R32F) {
            auto texture = gpu::Texture::create(columns, rows, gpu::PixelFormat::R32F);
            if (!texture) return renderError("the audio texture of \"" + name + "\" could not be made");
            // One value per texel, read as grey in every colour channel.
            const GLint swizzle[4] = {GL_RED, GL_RED, GL_RED, GL_ONE};
            glTextureParameteriv(texture->id(), GL_TEXTURE_SWIZZLE_RGBA, swizzle);
            audio.buffer = gpu::ImageBuffer::make(std::move(*texture));
        }
        audio.buffer->texture().upload(std::span<const float>(texels));
    }

    // Values shared by every pass.
    double delta = s.lastRenderTime ? std::max(0.0, renderTime - *s.lastRenderTime) : 0.0;
    auto now = s.dateSource ? s.dateSource() : std::chrono::system_clock::now();
    std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    // The calendar fields change once a second; the time zone lookup need not run every frame.
    if (seconds != s.dateSeconds) {
        s.dateSeconds = seconds;
        localtime_r(&seconds, &s.localDate);
    }
    const std::tm& local = s.localDate;
    double fraction = std::chrono::duration<double>(now.time_since_epoch()).count() - static_cast<double>(seconds);
    double secondsOfDay =
        local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec + std::clamp(fraction, 0.0, 0.999999);
    if (s.timeLocation >= 0) glProgramUniform1f(programId, s.timeLocation, static_cast<float>(renderTime));
    if (s.timeDeltaLocation >= 0) glProgramUniform1f(programId, s.timeDeltaLocation, static_cast<float>(delta));
    if (s.frameIndexLocation >= 0)
        glProgramUniform1i(programId, s.frameIndexLocation, static_cast<GLint>(s.frameIndex));
    if (s.dateLocation >= 0)
        glProgramUniform4f(programId, s.dateLocation, static_cast<float>(local.tm_year + 1900),
                           static_cast<float>(local.tm_mon + 1), static_cast<float>(local.tm_mday),
                           static_cast<float>(secondsOfDay));
    for (const ValueSlot& slot : s.values) {
        if (slot.location < 0) continue;
        const ISFVal& v = slot.attrib->currentVal();
        auto f = [&](int i) { return static_cast<float>(v.components[static_cast<size_t>(i)]); };
        switch (slot.attrib->attribType()) {
            case ISFAttribType::Event:
            case ISFAttribType::Bool:
                glProgramUniform1i(programId, slot.location, v.getBool() ? 1 : 0);
                break;
            case ISFAttribType::Long:
                glProgramUniform1i(programId, slot.location,
                                   static_cast<GLint>(std::clamp<std::int64_t>(v.getLong(), INT32_MIN, INT32_MAX)));
                break;
            case ISFAttribType::Float:
                glProgramUniform1f(programId, slot.location, f(0));
                break;
            case ISFAttribType::Point2D:
                glProgramUniform2f(programId, slot.location, f(0), f(1));
                break;
            case ISFAttribType::Color:
                glProgramUniform4f(programId, slot.location, f(0), f(1), f(2), f(3));
                break;
            default:
                break;
        }
    }
    for (auto& [name, image] : s.inputImages) image->waitUntilReadable();
    for (auto& [name, audio] : s.audio)
        if (audio.buffer) audio.buffer->waitUntilReadable();

    // Pass sizes are evaluated once per frame with the current input values.
    auto lookup = [&](std::string_view name) -> std::optional<double> {
        if (name == "WIDTH" || name == "width") return static_cast<double>(width);
        if (name == "HEIGHT" || name == "height") return static_cast<double>(height);
        if (auto attrib = s.doc->input(name)) {
            const ISFVal& v = attrib->currentVal();
            if (v.kind == ISFVal::Kind::Bool || v.kind == ISFVal::Kind::Long || v.kind == ISFVal::Kind::Float)
                return v.components[0];
        }
        return std::nullopt;
    };

    // Every pass size is settled before anything is allocated, so that a frame over the texture
    // budget is refused whole.
    const std::vector<ISFPass>& passes = s.doc->passes();
    std::vector<State::PassPlan>& plans = s.passPlans;
    plans.assign(passes.size(), State::PassPlan());
    for (size_t index = 0; index < passes.size(); ++index) {
        const ISFPass& pass = passes[index];
        if (pass.target.empty()) continue;
        ISFExpression::Evaluation w = s.widthExpressions[index].evaluate(lookup);
        ISFExpression::Evaluation h = s.heightExpressions[index].evaluate(lookup);
        if (!w.ok() || !h.ok()) {
            // A size that cannot be computed this frame (an input made it divide by zero)
            // falls back to the full size rather than stopping the shader.
            std::string message = "pass " + std::to_string(index) + ": " + (w.ok() ? h.error : w.error);
            if (message != s.lastRuntimeError) logLine("[ISFGLScene] " + message);
            s.lastRuntimeError = message;
            s.errors["passErrLog"] = message;
        }
        State::PassPlan& plan = plans[index];
        plan.width = w.ok() ? clampDimension(w.value) : width;
        plan.height = h.ok() ? clampDimension(h.value) : height;
        // A buffer of 16384² float pixels would be 4 GiB; very large areas shrink in proportion.
        double area = static_cast<double>(plan.width) * plan.height;
        if (area > maxTargetPixels) {
            double scale = std::sqrt(maxTargetPixels / area);
            plan.width = std::max(1, static_cast<int>(plan.width * scale));
            plan.height = std::max(1, static_cast<int>(plan.height * scale));
        }
        plan.format = pass.floatTarget || s.doc->isFloatTarget(pass.target) ? gpu::PixelFormat::RGBA32F
                                                                            : gpu::PixelFormat::RGBA8;
        std::uint64_t bytes = static_cast<std::uint64_t>(plan.width) * static_cast<std::uint64_t>(plan.height) *
                              gpu::bytesPerPixel(plan.format);
        std::uint64_t& largest = plans[s.firstPassOfTarget[index]].largestTargetBytes;
        largest = std::max(largest, bytes);
    }
    std::uint64_t passBytes = 0;
    // A pass renders into a fresh buffer while the one it replaces is still held.
    for (const State::PassPlan& plan : plans) passBytes += 2 * plan.largestTargetBytes;
    if (s.importBytes + passBytes > textureMemoryBudget_) {
        clear(output->texture());
        return renderError("the passes need " + memoryText(passBytes) + " of texture memory at " +
                           std::to_string(width) + "×" + std::to_string(height) +
                           (s.importBytes ? " beside " + memoryText(s.importBytes) + " of imported images" : "") +
                           "; a shader may use " + memoryText(textureMemoryBudget_));
    }

    auto pool = s.pool(sharedContext_, pixelFormat_);
    GLuint vertexArray = gpu::ContextObjects::emptyVertexArray();
    if (!vertexArray) return renderError("no vertex array on the current context");
    glUseProgram(programId);
    glBindVertexArray(vertexArray);

    std::vector<std::string> tempTargets;
    bool outputCleared = false;
    for (size_t index = 0; index < passes.size(); ++index) {
        const ISFPass& pass = passes[index];
        int passWidth = width, passHeight = height;
        std::shared_ptr<gpu::ImageBuffer> destination = output;
        std::shared_ptr<gpu::ImageBuffer> previous;
        if (!pass.target.empty()) {
            passWidth = plans[index].width;
            passHeight = plans[index].height;
            gpu::PixelFormat format = plans[index].format;
            if (auto found = s.targets.find(pass.target); found != s.targets.end()) previous = found->second;
            // Every pass renders into a fresh buffer so that it can sample its own target's
            // previous content (feedback) without reading and writing one texture at once.
            destination = pool->alloc(passWidth, passHeight, format);
            if (!destination)
                return renderError("no " + std::to_string(passWidth) + "×" + std::to_string(passHeight) +
                                   " buffer could be allocated for pass " + std::to_string(index));
            if (s.partialCoverage) {
                // Unwritten pixels keep what the buffer held (persistent) or stay clear.
                if (previous && s.doc->isPersistentTarget(pass.target))
                    blit(previous->texture(), previous->srcRect(), previous->flipped(), destination->texture(),
                         passWidth, passHeight);
                else
                    clear(destination->texture());
            }
        } else if (s.partialCoverage && !outputCleared) {
            clear(output->texture());
            outputCleared = true;
        }

        if (!gpu::RenderTarget::bind(destination->texture()))
            return renderError("the framebuffer of pass " + std::to_string(index) + " is incomplete");
        glViewport(0, 0, passWidth, passHeight);

        GLuint unit = 0;
        for (const SamplerSlot& slot : s.samplers) {
            const gpu::ImageBuffer* image = nullptr;
            GLuint cubeId = 0;
            switch (slot.source) {
                case SamplerSlot::Source::Input:
                    if (slot.audio) {
                        if (auto found = s.audio.find(slot.name); found != s.audio.end())
                            image = found->second.buffer.get();
                    } else if (auto found = s.inputImages.find(slot.name); found != s.inputImages.end()) {
                        image = found->second.get();
                    }
                    break;
                case SamplerSlot::Source::Import:
                    if (slot.cube) {
                        if (auto found = s.cubeImports.find(slot.name); found != s.cubeImports.end() && found->second)
                            cubeId = found->second->id;
                    } else if (auto found = s.imports.find(slot.name); found != s.imports.end()) {
                        image = found->second.get();
                    }
                    break;
                case SamplerSlot::Source::Target:
                    if (slot.name == pass.target)
                        image = previous.get();
                    else if (auto found = s.targets.find(slot.name); found != s.targets.end())
                        image = found->second.get();
                    break;
            }
            if (slot.cube) {
                glBindTextureUnit(unit, cubeId ? cubeId : (s.placeholderCube ? s.placeholderCube->id : 0));
            } else {
                if (!image) image = s.placeholder.get();
                glBindTextureUnit(unit, image->textureId());
                gpu::ImageBuffer::Rect r = image->srcRect();
                double tw = std::max(1, image->width()), th = std::max(1, image->height());
                if (slot.rectLocation >= 0)
                    glProgramUniform4f(programId, slot.rectLocation, static_cast<float>(r.x / tw),
                                       static_cast<float>(r.y / th), static_cast<float>(r.width / tw),
                                       static_cast<float>(r.height / th));
                if (slot.sizeLocation >= 0)
                    glProgramUniform2f(programId, slot.sizeLocation, static_cast<float>(r.width),
                                       static_cast<float>(r.height));
                if (slot.flipLocation >= 0) glProgramUniform1i(programId, slot.flipLocation, image->flipped() ? 1 : 0);
            }
            ++unit;
        }
        if (s.passIndexLocation >= 0) glProgramUniform1i(programId, s.passIndexLocation, static_cast<GLint>(index));
        if (s.renderSizeLocation >= 0)
            glProgramUniform2f(programId, s.renderSizeLocation, static_cast<float>(passWidth),
                               static_cast<float>(passHeight));
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);

        if (!pass.target.empty()) {
            s.targets[pass.target] = destination;
            if (!s.doc->isPersistentTarget(pass.target) &&
                std::find(tempTargets.begin(), tempTargets.end(), pass.target) == tempTargets.end())
                tempTargets.push_back(pass.target);
        }
    }
    // A last pass into a named buffer still shows in the output.
    if (!passes.back().target.empty()) {
        const auto& last = s.targets[passes.back().target];
        blit(last->texture(), last->srcRect(), false, output->texture(), width, height);
    }

    if (passDict)
        for (auto& [name, buffer] : s.targets) (*passDict)[name] = buffer;
    // Last frame's temporary buffers go back to the pool only now: handing the one just read
    // straight back for the next frame's pass would make the rasterizer wait for that read.
    s.retiredTargets.clear();
    for (const std::string& name : tempTargets) {
        s.retiredTargets.push_back(std::move(s.targets[name]));
        s.targets.erase(name);
    }
    // An event is true for one frame only.
    for (const auto& attrib : s.doc->inputs())
        if (attrib->attribType() == ISFAttribType::Event && attrib->currentVal().getBool())
            attrib->setCurrentVal(ISFVal::makeBool(false));

    output->setContentTimestamp(HostClock::nowTicks());
    if (flushMode_ & flushModeFence) output->markProduced();
    if (flushMode_ & flushModeFlush) glFlush();
    if (flushMode_ & flushModeFinish) glFinish();
    s.lastRenderTime = renderTime;
    ++s.frameIndex;
    return true;
}

}  // namespace quillora::isf
