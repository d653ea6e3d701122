// ISF engine overhead: each conformance shader rendered at 1920x1080 for 200 frames through
// ISFGLScene, next to a bare GL loop that draws the same translated program with the same
// uniforms, textures and pass sizes. Prints both times and their ratio (engine / bare; the goal is
// at most 1.05). Usage: bench_isf_bench [--frames N] [--repeats N] [FOLDER]
#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/gpu/BufferPool.h"
#include "platform/gpu/ContextFamily.h"
#include "platform/gpu/ContextObjects.h"
#include "platform/gpu/GLScene.h"
#include "platform/gpu/ImageBuffer.h"
#include "platform/gpu/Program.h"
#include "platform/gpu/Texture.h"
#include "platform/isf/ISFAttrib.h"
#include "platform/isf/ISFDoc.h"
#include "platform/isf/ISFExpression.h"
#include "platform/isf/ISFGLScene.h"
#include "platform/isf/ISFShaderTranslator.h"

namespace fs = std::filesystem;
using namespace quillora;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

std::shared_ptr<gpu::ImageBuffer> testImage() {
    auto texture = gpu::Texture::create(kWidth, kHeight, gpu::PixelFormat::RGBA8);
    std::vector<std::uint8_t> pixels(static_cast<size_t>(kWidth) * kHeight * 4);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            std::uint8_t* p = &pixels[(static_cast<size_t>(y) * kWidth + static_cast<size_t>(x)) * 4];
            p[0] = static_cast<std::uint8_t>(x * 255 / kWidth);
            p[1] = static_cast<std::uint8_t>(y * 255 / kHeight);
            p[2] = static_cast<std::uint8_t>(((x / 32 + y / 32) % 2) * 200);
            p[3] = 255;
        }
    texture->upload(std::span<const std::uint8_t>(pixels));
    return gpu::ImageBuffer::make(std::move(*texture));
}

std::vector<std::vector<float>> tone() {
    std::vector<std::vector<float>> channels(2, std::vector<float>(512));
    for (size_t i = 0; i < 512; ++i) {
        channels[0][i] = static_cast<float>(0.5 * std::sin(i * 0.1));
        channels[1][i] = static_cast<float>(0.5 * std::cos(i * 0.07));
    }
    return channels;
}

// The scene's own inputs, bound the same way for both loops.
struct Inputs {
    std::shared_ptr<gpu::ImageBuffer> image = testImage();
    std::vector<std::vector<float>> audio = tone();
};

void bind(isf::ISFGLScene& scene, const Inputs& inputs) {
    for (const auto& attrib : scene.inputs()) {
        if (attrib->attribType() == isf::ISFAttribType::Image)
            scene.setBufferForInputImageKey(inputs.image, attrib->attribName());
        if (attrib->attribType() == isf::ISFAttribType::Audio || attrib->attribType() == isf::ISFAttribType::AudioFFT)
            scene.setAudioSamplesForInputKey(inputs.audio, attrib->attribName());
    }
}

double engineSeconds(isf::ISFGLScene& scene, const std::shared_ptr<gpu::ImageBuffer>& output, int frames) {
    glFinish();
    auto start = Clock::now();
    for (int frame = 0; frame < frames; ++frame) scene.renderToBuffer(output, {kWidth, kHeight}, frame / 60.0);
    glFinish();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The same frames without the engine: one program, preallocated textures (two per target, so a
// pass can read its own target's previous frame), uniforms set directly.
class BareLoop {
public:
    BareLoop(const isf::ISFGLScene& scene, const Inputs& inputs) : doc_(*scene.doc()) {
        auto built = gpu::Program::build(scene.vertexShaderString(), scene.fragmentShaderString());
        if (!built) return;
        program_ = built.take();
        auto translation = isf::ISFShaderTranslator::translate(doc_);
        GLuint id = program_.id();
        GLint unit = 0;
        for (const auto& sampler : translation.samplers) {
            Slot slot;
            slot.name = sampler.name;
            glProgramUniform1i(id, program_.uniformLocation(sampler.glslName), unit++);
            slot.rect = program_.uniformLocation("_" + sampler.glslName + "_imgRect");
            slot.size = program_.uniformLocation("_" + sampler.glslName + "_imgSize");
            slot.flip = program_.uniformLocation("_" + sampler.glslName + "_flip");
            auto attrib = doc_.input(sampler.name);
            if (attrib && attrib->attribType() == isf::ISFAttribType::Image) slot.texture = inputs.image->textureId();
            if (attrib && (attrib->attribType() == isf::ISFAttribType::Audio ||
                           attrib->attribType() == isf::ISFAttribType::AudioFFT)) {
                auto buffer = scene.bufferForInputImageKey(sampler.name);
                slot.texture = buffer ? buffer->textureId() : 0;
                slot.width = buffer ? buffer->width() : 1;
                slot.height = buffer ? buffer->height() : 1;
            } else if (attrib) {
                slot.width = kWidth;
                slot.height = kHeight;
            } else if (auto imported = scene.bufferForImportedImage(sampler.name)) {
                slot.texture = imported->textureId();
                slot.width = imported->width();
                slot.height = imported->height();
            }
            slots_.push_back(slot);
        }
        for (const auto& attrib : doc_.inputs())
            if (!attrib->isTexture())
                values_.push_back(
                    {attrib, program_.uniformLocation(isf::ISFShaderTranslator::glslName(attrib->attribName()))});
        auto lookup = [&](std::string_view name) -> std::optional<double> {
            if (name == "WIDTH") return kWidth;
            if (name == "HEIGHT") return kHeight;
            if (auto a = doc_.input(name)) return a->currentVal().components[0];
            return std::nullopt;
        };
        for (const auto& pass : doc_.passes()) {
            Pass p;
            p.target = pass.target;
            if (!pass.target.empty()) {
                auto size = [&](const std::string& text, int full) {
                    if (text.empty()) return full;
                    auto e = isf::ISFExpression::parse(text).evaluate(lookup);
                    return std::clamp(static_cast<int>(std::floor(e.value)), 1, 16384);
                };
                p.width = size(pass.widthExpression, kWidth);
                p.height = size(pass.heightExpression, kHeight);
                auto format = doc_.isFloatTarget(pass.target) ? gpu::PixelFormat::RGBA32F : gpu::PixelFormat::RGBA8;
                auto& pair = targets_[pass.target];
                for (auto& texture : pair)
                    if (!texture)
                        texture =
                            std::make_unique<gpu::Texture>(std::move(*gpu::Texture::create(p.width, p.height, format)));
            }
            passes_.push_back(p);
        }
        ok_ = true;
    }

    bool ok() const { return ok_; }

    double seconds(const gpu::Texture& output, int frames) {
        GLuint id = program_.id();
        GLuint vertexArray = gpu::ContextObjects::emptyVertexArray();
        glFinish();
        auto start = Clock::now();
        for (int frame = 0; frame < frames; ++frame) {
            glUseProgram(id);
            glBindVertexArray(vertexArray);
            glProgramUniform1f(id, program_.uniformLocation("TIME"), static_cast<float>(frame / 60.0));
            glProgramUniform1f(id, program_.uniformLocation("TIMEDELTA"), frame ? 1.0f / 60.0f : 0.0f);
            glProgramUniform1i(id, program_.uniformLocation("FRAMEINDEX"), frame);
            glProgramUniform4f(id, program_.uniformLocation("DATE"), 2024, 1, 1, 0);
            for (auto& [attrib, location] : values_) {
                const auto& v = attrib->currentVal().components;
                switch (attrib->attribType()) {
                    case isf::ISFAttribType::Float:
                        glProgramUniform1f(id, location, static_cast<float>(v[0]));
                        break;
                    case isf::ISFAttribType::Point2D:
                        glProgramUniform2f(id, location, static_cast<float>(v[0]), static_cast<float>(v[1]));
                        break;
                    case isf::ISFAttribType::Color:
                        glProgramUniform4f(id, location, static_cast<float>(v[0]), static_cast<float>(v[1]),
                                           static_cast<float>(v[2]), static_cast<float>(v[3]));
                        break;
                    default:
                        glProgramUniform1i(id, location, static_cast<GLint>(v[0]));
                        break;
                }
            }
            for (size_t index = 0; index < passes_.size(); ++index) {
                const Pass& pass = passes_[index];
                const gpu::Texture* destination = &output;
                int width = kWidth, height = kHeight;
                if (!pass.target.empty()) {
                    destination = targets_[pass.target][static_cast<size_t>(frame % 2)].get();
                    width = pass.width;
                    height = pass.height;
                }
                glBindFramebuffer(GL_FRAMEBUFFER, gpu::ContextObjects::framebufferFor(*destination));
                glViewport(0, 0, width, height);
                GLuint unit = 0;
                for (const Slot& slot : slots_) {
                    GLuint texture = slot.texture;
                    int w = slot.width, h = slot.height;
                    if (auto found = targets_.find(slot.name); found != targets_.end()) {
                        // A target read in its own pass is last frame's; others are this frame's.
                        bool own = slot.name == pass.target;
                        const auto& t = found->second[static_cast<size_t>(own ? (frame + 1) % 2 : frame % 2)];
                        texture = t->id();
                        w = t->width();
                        h = t->height();
                    }
                    glBindTextureUnit(unit++, texture);
                    glProgramUniform4f(id, slot.rect, 0, 0, 1, 1);
                    glProgramUniform2f(id, slot.size, static_cast<float>(w), static_cast<float>(h));
                    glProgramUniform1i(id, slot.flip, 0);
                }
                glProgramUniform1i(id, program_.uniformLocation("PASSINDEX"), static_cast<GLint>(index));
                glProgramUniform2f(id, program_.uniformLocation("RENDERSIZE"), static_cast<float>(width),
                                   static_cast<float>(height));
                glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
            }
            // A last pass into a named buffer is shown in the output, as the engine does.
            if (!passes_.back().target.empty()) {
                const auto& last = targets_[passes_.back().target][static_cast<size_t>(frame % 2)];
                glBlitNamedFramebuffer(gpu::ContextObjects::framebufferFor(*last),
                                       gpu::ContextObjects::framebufferFor(output), 0, 0, last->width(), last->height(),
                                       0, 0, kWidth, kHeight, GL_COLOR_BUFFER_BIT, GL_LINEAR);
            }
        }
        glFinish();
        return std::chrono::duration<double>(Clock::now() - start).count();
    }

private:
    struct Slot {
        std::string name;
        GLint rect = -1, size = -1, flip = -1;
        GLuint texture = 0;
        int width = 1, height = 1;
    };
    struct Pass {
        std::string target;
        int width = kWidth, height = kHeight;
    };
    const isf::ISFDoc& doc_;
    gpu::Program program_;
    std::vector<Slot> slots_;
    std::vector<std::pair<std::shared_ptr<isf::ISFAttrib>, GLint>> values_;
    std::vector<Pass> passes_;
    std::map<std::string, std::array<std::unique_ptr<gpu::Texture>, 2>> targets_;
    bool ok_ = false;
};

}  // namespace

int main(int argc, char** argv) {
    int frames = 200, repeats = 3;
    // The conformance set next to this source unless a folder is given.
    fs::path folder = fs::path(__FILE__).parent_path().parent_path() / "tests/fixtures/isf/tests";
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--frames" && i + 1 < argc)
            frames = std::max(1, std::atoi(argv[++i]));
        else if (arg == "--repeats" && i + 1 < argc)
            repeats = std::max(1, std::atoi(argv[++i]));
        else
            folder = arg;
    }
    if (!gpu::ContextFamily::ensureCurrent()) {
        std::fprintf(stderr, "OpenGL unavailable: %s\n", gpu::ContextFamily::errorDescription().c_str());
        return 1;
    }
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().extension() == ".fs") files.push_back(entry.path());
    std::sort(files.begin(), files.end());

    Inputs inputs;
    auto pool = gpu::BufferPool::createGlobal(gpu::ContextFamily::root(), gpu::GLPixelFormat{});
    std::printf("%d frames at %dx%d, best of %d runs\n", frames, kWidth, kHeight, repeats);
    std::printf("%-42s %10s %10s %7s\n", "shader", "engine ms", "bare ms", "ratio");
    double worst = 0.0;
    for (const fs::path& file : files) {
        isf::ISFGLScene scene(gpu::ContextFamily::root(),
                              gpu::GLScene::defaultPixelFormat().value_or(gpu::GLPixelFormat{}));
        scene.useFile(file);
        if (!scene.programReady()) {
            std::printf("%-42s not ready\n", file.filename().c_str());
            continue;
        }
        scene.setFlushMode(isf::ISFGLScene::flushModeNone);
        bind(scene, inputs);
        auto output = pool->allocBuffer(kWidth, kHeight);
        scene.renderToBuffer(output, {kWidth, kHeight}, 0.0);  // warm-up: audio textures, shader variants
        BareLoop bare(scene, inputs);
        if (!bare.ok()) {
            std::printf("%-42s bare program failed\n", file.filename().c_str());
            continue;
        }
        bare.seconds(output->texture(), 2);
        // Alternating runs, best of each: the machine's run-to-run spread is 10-20%.
        double engine = 1e9, plain = 1e9;
        for (int run = 0; run < repeats; ++run) {
            if (run % 2) {
                plain = std::min(plain, bare.seconds(output->texture(), frames));
                engine = std::min(engine, engineSeconds(scene, output, frames));
            } else {
                engine = std::min(engine, engineSeconds(scene, output, frames));
                plain = std::min(plain, bare.seconds(output->texture(), frames));
            }
        }
        double ratio = engine / plain;
        worst = std::max(worst, ratio);
        std::printf("%-42s %10.1f %10.1f %7.3f\n", file.filename().c_str(), engine * 1000.0, plain * 1000.0, ratio);
        std::fflush(stdout);
    }
    std::printf("worst ratio %.3f (goal: at most 1.05)\n", worst);
    return 0;
}
