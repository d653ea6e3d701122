// isf-sweep: loads, compiles and renders every ISF file of the given folders headless for a few
// frames, prints one line per file and a summary. Image inputs get a built-in test image, audio
// inputs a test tone. Exit status 0 when every file passed.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <numbers>
#include <string>
#include <vector>

#include "platform/gpu/ContextFamily.h"
#include "platform/gpu/GLScene.h"
#include "platform/gpu/ImageBuffer.h"
#include "platform/gpu/Texture.h"
#include "platform/isf/ISFAttrib.h"
#include "platform/isf/ISFDoc.h"
#include "platform/isf/ISFGLScene.h"
#include "platform/isf/ISFTrialRender.h"

namespace fs = std::filesystem;
using namespace quillora;

namespace {

struct Options {
    int width = 640;
    int height = 360;
    int frames = 4;
    int timeoutSeconds = 30;
    bool recursive = false;
    std::vector<fs::path> folders;
};

void usage() {
    std::fprintf(stderr,
                 "usage: isf-sweep [--size WxH] [--frames N] [--timeout SECONDS] [--recursive] FOLDER...\n"
                 "Loads, compiles and renders every .fs file headless and prints ok or the error of each.\n");
}

bool parse(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        if (arg == "--size") {
            const char* v = value();
            if (!v || std::sscanf(v, "%dx%d", &options.width, &options.height) != 2 || options.width < 1 ||
                options.height < 1 || options.width > 8192 || options.height > 8192)
                return false;
        } else if (arg == "--frames") {
            const char* v = value();
            if (!v || (options.frames = std::atoi(v)) < 1 || options.frames > 1000) return false;
        } else if (arg == "--timeout") {
            const char* v = value();
            if (!v || (options.timeoutSeconds = std::atoi(v)) < 1) return false;
        } else if (arg == "--recursive") {
            options.recursive = true;
        } else if (arg == "--help" || arg == "-h" || arg.starts_with("--")) {
            return false;
        } else {
            options.folders.emplace_back(arg);
        }
    }
    return !options.folders.empty();
}

// Colour bars over a diagonal gradient with a checker corner: every channel and edge varies.
std::shared_ptr<gpu::ImageBuffer> testImage(int width, int height, bool alternate) {
    auto texture = gpu::Texture::create(width, height, gpu::PixelFormat::RGBA8);
    if (!texture) return nullptr;
    std::vector<std::uint8_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    static const std::uint8_t bars[7][3] = {{255, 255, 255}, {255, 255, 0}, {0, 255, 255}, {0, 255, 0},
                                            {255, 0, 255},   {255, 0, 0},   {0, 0, 255}};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p =
                &pixels[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4];
            int bar = (alternate ? 6 - x * 7 / width : x * 7 / width);
            double shade = 0.35 + 0.65 * static_cast<double>(y) / std::max(1, height - 1);
            bool checker = x < width / 4 && y < height / 4 && ((x / 8 + y / 8) % 2 == 0);
            for (int c = 0; c < 3; ++c) p[c] = checker ? 20 : static_cast<std::uint8_t>(bars[bar][c] * shade);
            p[3] = 255;
        }
    texture->upload(std::span<const std::uint8_t>(pixels));
    return gpu::ImageBuffer::make(std::move(*texture));
}

std::vector<std::vector<float>> testTone() {
    std::vector<std::vector<float>> channels(2, std::vector<float>(1024));
    for (size_t i = 0; i < 1024; ++i) {
        double t = static_cast<double>(i) / 48000.0;
        channels[0][i] = static_cast<float>(0.6 * std::sin(2 * std::numbers::pi * 440.0 * t));
        channels[1][i] = static_cast<float>(0.6 * std::sin(2 * std::numbers::pi * 660.0 * t));
    }
    return channels;
}

std::vector<std::vector<float>> testSpectrum() {
    std::vector<std::vector<float>> channels(2, std::vector<float>(256));
    for (size_t i = 0; i < 256; ++i) {
        double falloff = std::exp(-static_cast<double>(i) / 60.0);
        channels[0][i] = static_cast<float>(0.8 * falloff + (i == 9 ? 0.2 : 0.0));
        channels[1][i] = static_cast<float>(0.7 * falloff + (i == 14 ? 0.25 : 0.0));
    }
    return channels;
}

std::string oneLine(std::string text) {
    for (char& c : text)
        if (c == '\n' || c == '\r' || c == '\t') c = ' ';
    if (text.size() > 400) text = text.substr(0, 400) + "…";
    return text;
}

std::string firstError(const std::map<std::string, std::string>& errors, std::initializer_list<const char*> keys) {
    for (const char* key : keys)
        if (auto found = errors.find(key); found != errors.end() && !found->second.empty())
            return oneLine(found->second);
    return {};
}

bool blank(const std::vector<std::shared_ptr<gpu::ImageBuffer>>& frames) {
    for (const auto& frame : frames) {
        auto pixels = frame->texture().readPixels();
        for (size_t i = 0; i + 3 < pixels.size(); i += 4)
            if (pixels[i] || pixels[i + 1] || pixels[i + 2]) return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!parse(argc, argv, options)) {
        usage();
        return 2;
    }
    if (!gpu::ContextFamily::ensureCurrent()) {
        std::fprintf(stderr, "isf-sweep: no OpenGL: %s\n", gpu::ContextFamily::errorDescription().c_str());
        return 2;
    }
    auto pixelFormat = gpu::GLScene::defaultPixelFormat().value_or(gpu::GLPixelFormat{});
    auto imageA = testImage(options.width, options.height, false);
    auto imageB = testImage(options.width, options.height, true);
    auto tone = testTone();
    auto spectrum = testSpectrum();
    std::vector<double> times;
    for (int i = 0; i < options.frames; ++i) times.push_back(i * 0.75 + (i ? 0.13 : 0.0));

    // Each file with the folder it was found in, for names relative to it.
    std::vector<std::pair<fs::path, fs::path>> files;
    for (const fs::path& folder : options.folders) {
        std::error_code ec;
        if (!fs::is_directory(folder, ec)) {
            std::fprintf(stderr, "isf-sweep: %s is not a folder\n", folder.c_str());
            return 2;
        }
        auto add = [&](const fs::directory_entry& entry) {
            if (entry.is_regular_file() && entry.path().extension() == ".fs") files.emplace_back(folder, entry.path());
        };
        if (options.recursive)
            for (const auto& entry :
                 fs::recursive_directory_iterator(folder, fs::directory_options::skip_permission_denied, ec))
                add(entry);
        else
            for (const auto& entry : fs::directory_iterator(folder, ec)) add(entry);
    }
    std::sort(files.begin(), files.end());

    int passed = 0, failed = 0;
    bool abandonedWorkers = false;
    for (const auto& entry : files) {
        const fs::path& folder = entry.first;
        const fs::path& file = entry.second;
        auto load = [&, file](isf::ISFGLScene& scene) {
            scene.useFile(file);
            bool first = true;
            for (const auto& attrib : scene.inputs()) {
                switch (attrib->attribType()) {
                    case isf::ISFAttribType::Image:
                        scene.setBufferForInputImageKey(first || attrib->attribName() == "startImage" ? imageA : imageB,
                                                        attrib->attribName());
                        first = false;
                        break;
                    case isf::ISFAttribType::Audio:
                        scene.setAudioSamplesForInputKey(tone, attrib->attribName());
                        break;
                    case isf::ISFAttribType::AudioFFT:
                        scene.setAudioSamplesForInputKey(spectrum, attrib->attribName());
                        break;
                    default:
                        break;
                }
            }
        };
        auto trial =
            isf::ISFTrialRender::start(load, {static_cast<double>(options.width), static_cast<double>(options.height)},
                                       gpu::ContextFamily::root(), pixelFormat, times);
        auto outcome = trial->wait(std::chrono::seconds(options.timeoutSeconds));
        std::string status, detail;
        if (outcome.status == isf::ISFTrialRender::Status::TimedOut) {
            status = "render error";
            detail = firstError(outcome.errDict, {"timeoutErrLog"});
            abandonedWorkers = true;
        } else if (outcome.status == isf::ISFTrialRender::Status::Failed) {
            const auto& errors = outcome.errDict;
            auto doc = outcome.scene ? outcome.scene->doc() : nullptr;
            if (doc && !doc->valid()) {
                status = "parse error";
                detail = oneLine(doc->error()->message);
            } else if (!firstError(errors, {"vertErrLog", "fragErrLog", "linkErrLog"}).empty() &&
                       (!outcome.scene || !outcome.scene->programReady())) {
                status = "compile error";
                detail = firstError(errors, {"fragErrLog", "vertErrLog", "linkErrLog"});
            } else {
                status = "render error";
                detail = firstError(errors, {"renderErrLog", "importErrLog", "fragErrLog"});
            }
        } else if (blank(outcome.frames)) {
            status = "blank output";
            detail = "every pixel of every frame is black";
        } else {
            status = "ok";
        }
        std::string name = options.folders.size() == 1 ? file.lexically_relative(folder).string() : file.string();
        if (status == "ok") {
            ++passed;
            std::printf("ok             %s\n", name.c_str());
        } else {
            ++failed;
            std::printf("%-14s %s: %s\n", status.c_str(), name.c_str(), detail.c_str());
        }
        std::fflush(stdout);
    }
    std::printf("%d passed, %d failed\n", passed, failed);
    std::fflush(stdout);
    int code = failed == 0 ? 0 : 1;
    // A worker stuck inside the driver cannot be joined; leave without running exit handlers.
    if (abandonedWorkers) std::_Exit(code);
    return code;
}
