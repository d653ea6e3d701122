#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gpu/GLPixelFormat.h"
#include "platform/gpu/ImageBuffer.h"
#include "platform/isf/ISFVal.h"

namespace quillora::gpu {
class GLContext;
}

namespace quillora::isf {

class ISFAttrib;
class ISFDoc;

// A loaded ISF shader ready to render: its inputs, its GL program, the buffers of its passes
// (persistent ones survive frames and size changes), its imported images and the images and audio
// the caller binds to its inputs. Made on the shared context family; every call needs (and finds)
// a family context current on the calling thread. One thread at a time uses a scene.
//
// The error dictionary (errDict) holds readable texts under these keys:
//   "fileErrLog"    the file or its companion .vs could not be read
//   "jsonErrLog"    the JSON header is malformed or declares something impossible
//   "passErrLog"    a PASSES size expression does not parse or evaluate
//   "importErrLog"  an IMPORTED image is missing or cannot be decoded, or the images together
//                   pass the texture-memory budget
//   "vertErrLog"    the vertex shader does not compile (author's line numbers)
//   "fragErrLog"    the fragment shader does not compile; any load error above is repeated here
//                   so that a caller showing only the compile logs still explains the failure
//   "linkErrLog"    the program does not link
//   "renderErrLog"  a render failed (buffer allocation, incomplete framebuffer, pass buffers over
//                   the texture-memory budget)
//   "timeoutErrLog" a trial render did not finish in time
class ISFGLScene {
public:
    using Size = gpu::ImageBuffer::Size;
    using PassDict = std::map<std::string, std::shared_ptr<gpu::ImageBuffer>>;
    using DateSource = std::function<std::chrono::system_clock::time_point()>;

    // Flush modes (bits): what happens after a render.
    static constexpr int flushModeNone = 0;
    // glFinish: the frame is complete on return (frame-time isolation).
    static constexpr int flushModeFinish = 1;
    // A fence on the output so other contexts can wait for it (ImageBuffer::markProduced).
    static constexpr int flushModeFence = 2;
    // glFlush: submit the queued commands.
    static constexpr int flushModeFlush = 4;

    // Sizes are clamped to 1…16384 per side; a pass buffer larger than 64 megapixels is shrunk
    // in proportion.
    static constexpr int maxRenderDimension = 16384;

    ISFGLScene(std::shared_ptr<gpu::GLContext> sharedContext, gpu::GLPixelFormat pixelFormat);
    ~ISFGLScene();
    ISFGLScene(const ISFGLScene&) = delete;
    ISFGLScene& operator=(const ISFGLScene&) = delete;

    // Loading replaces everything of an earlier load; errors land in errDict and leave the scene
    // not ready.
    void useFile(const std::filesystem::path& path);
    // Unsaved shader text; IMPORTED paths resolve against folder.
    void useSource(std::string_view fragmentSource, std::optional<std::string> vertexSource = std::nullopt,
                   const std::filesystem::path& folder = {});
    const std::filesystem::path& filePath() const;
    const std::shared_ptr<ISFDoc>& doc() const;

    // The header's inputs in header order.
    const std::vector<std::shared_ptr<ISFAttrib>>& inputs() const;
    std::shared_ptr<ISFAttrib> attribForInputKey(std::string_view key) const;

    // True once the program is compiled and linked and every import is loaded.
    bool programReady() const;
    std::map<std::string, std::string> errDict() const;
    // The translated GLSL the program was (or would have been) built from.
    const std::string& fragmentShaderString() const;
    const std::string& vertexShaderString() const;

    // Values of non-image inputs, converted to the input's type. Unknown keys are ignored.
    void setValueForInputKey(const ISFVal& value, std::string_view key);
    ISFVal valueForInputKey(std::string_view key) const;
    // The image of the "inputImage" input (the image a filter processes).
    void setFilterInputImageBuffer(std::shared_ptr<gpu::ImageBuffer> buffer);
    void setBufferForInputImageKey(std::shared_ptr<gpu::ImageBuffer> buffer, std::string_view key);
    std::shared_ptr<gpu::ImageBuffer> bufferForInputImageKey(std::string_view key) const;
    // audio: one row per channel, samples -1…1 stored centred on 0.5; audioFFT: one row per
    // channel of magnitudes as given. The width is the input's MAX when it has one (resampled),
    // else the number of samples.
    void setAudioSamplesForInputKey(const std::vector<std::vector<float>>& channels, std::string_view key);
    // Drops every image and audio texture bound to inputs (imports and pass buffers stay).
    void purgeInputGLTextures();

    // Texture memory the pass buffers and imported images of the shader may take together, at
    // most (and by default) limits::maximumShaderTextureBytes. Imported images are counted from
    // their file headers when a shader loads, before any is decoded (one file imported under
    // several names counts, and is decoded, once); a load over the budget stops with an
    // "importErrLog". Pass buffers are counted on every render, twice each (a pass renders into a
    // fresh buffer while the one it replaces is still held); a frame over the budget is refused
    // with a "renderErrLog".
    void setTextureMemoryBudget(std::uint64_t bytes);
    std::uint64_t textureMemoryBudget() const { return textureMemoryBudget_; }

    void setFlushMode(int mode) { flushMode_ = mode; }
    int flushMode() const { return flushMode_; }
    // DATE comes from here; the system clock unless set.
    void setDateSource(DateSource source);

    // Renders one frame at size into buffer (its srcRect becomes the rendered area). TIME is
    // renderTime, TIMEDELTA the change since the previous render. A pass dictionary, when given,
    // receives the buffer of every pass target. False when the scene is not ready or GL fails.
    bool renderToBuffer(const std::shared_ptr<gpu::ImageBuffer>& buffer, Size size, double renderTime,
                        PassDict* passDict = nullptr);
    // The same into a new buffer from the global pool (or the scene's own): 8-bit, or half float
    // when the scene's pixel format asks for float colour. prefer2DTex is accepted for callers
    // that ask; every buffer here is a 2-D texture.
    std::shared_ptr<gpu::ImageBuffer> allocAndRenderToBufferSized(Size size, bool prefer2DTex, double renderTime,
                                                                  PassDict* passDict = nullptr);

    // FRAMEINDEX of the next render.
    std::int64_t frameIndex() const;
    // The buffer a pass target holds now (persistent ones between frames), or null.
    std::shared_ptr<gpu::ImageBuffer> bufferForTarget(std::string_view name) const;
    // The image an IMPORTED entry loaded (cube maps excepted), or null.
    std::shared_ptr<gpu::ImageBuffer> bufferForImportedImage(std::string_view name) const;

    const std::shared_ptr<gpu::GLContext>& sharedContext() const { return sharedContext_; }
    const gpu::GLPixelFormat& pixelFormat() const { return pixelFormat_; }

private:
    struct State;
    void load(std::shared_ptr<ISFDoc> doc);

    std::shared_ptr<gpu::GLContext> sharedContext_;
    gpu::GLPixelFormat pixelFormat_;
    int flushMode_ = flushModeFence | flushModeFlush;
    std::uint64_t textureMemoryBudget_;
    std::unique_ptr<State> state_;
};

}  // namespace quillora::isf
