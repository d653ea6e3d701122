#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "model/values/RGBA.h"
#include "model/values/playlists/RasterImage.h"
#include "platform/coding/CodingFwd.h"
#include "platform/observe/ObservableObject.h"
#include "platform/observe/Published.h"
#include "platform/uuid/UUID.h"

namespace quillora {

class BoolValue;

namespace gpu {
class ImageBuffer;
}

// One text of a text playlist, with a trigger that selects it and a small cache that turns the
// text into an image and a GPU buffer on demand.
//
// The render thread asks for the buffer each frame (textureBuffer); when the text or the
// drawing settings changed since the last image, it posts one rendering to the main queue and
// goes on drawing the previous image (or nothing) — a frame never waits for a rendering. The
// rendering's results reach the render side through the render-side write rule.
class TextValueWrapper : public ObservableObject, public std::enable_shared_from_this<TextValueWrapper> {
    struct Token {};

public:
    static constexpr std::string_view defaultFont = "Helvetica";

    static std::shared_ptr<TextValueWrapper> create(std::string text);
    TextValueWrapper(Token, std::string text);
    ~TextValueWrapper() override;
    TextValueWrapper(const TextValueWrapper&) = delete;
    TextValueWrapper& operator=(const TextValueWrapper&) = delete;

    const UUID& id() const { return id_; }
    const std::shared_ptr<BoolValue>& trigger() const { return trigger_; }
    // Render side: the trigger's output in the last evaluated frame.
    bool lastTriggerState = false;

    // The text as the user edits it (main thread). Setting mirrors it to the render side first.
    const std::string& text() const { return text_.get(); }
    void setText(std::string text);
    // Render side: the text that rendering draws.
    std::string threadText() const;

    // Render thread, each frame: the GPU image of the text drawn with these settings; requests
    // a new rendering when the text or a setting changed. None until the first rendering is done.
    std::shared_ptr<gpu::ImageBuffer> textureBuffer(const std::string& font, bool multiline, const RGBA& color,
                                                    double width, double height);
    // Main thread: draws the render-side text with these settings and hands the image over.
    void renderImage(const std::string& font, bool multiline, const RGBA& color, double width, double height);

    // The render-side cache, for owners and tests.
    bool pendingRender() const { return pendingRender_; }
    const std::optional<std::string>& lastRenderedText() const { return lastRenderedText_; }
    const std::shared_ptr<const RasterImage>& image() const { return image_; }
    const std::shared_ptr<gpu::ImageBuffer>& buffer() const { return buffer_; }

    // Drag and drop: the stored form as JSON text, and the plain text for other applications.
    std::string transferJSON() const;
    static std::shared_ptr<TextValueWrapper> fromTransferJSON(std::string_view json);

    friend bool operator==(const TextValueWrapper& a, const TextValueWrapper& b) { return a.id_ == b.id_; }

    // "text" (required) and "trigger" (a new trigger, off, when missing); every read gives a new
    // id. A failure after the object was opened is one type mismatch naming TextValueWrapper.
    static std::shared_ptr<TextValueWrapper> decode(const Decoder& decoder);
    void encode(Encoder& encoder) const;

private:
    struct Request {
        std::string text;
        std::string font;
        bool multiline;
        RGBA color;
        double width;
        double height;
        friend bool operator==(const Request&, const Request&) = default;
    };
    bool isUpToDate(const Request& request) const;
    void writeRenderSide(std::function<void(TextValueWrapper&)> write);

    UUID id_ = UUID::random();
    std::shared_ptr<BoolValue> trigger_;
    Published<std::string> text_;

    // threadText is written by the render-side write rule and read on the render thread and,
    // for rendering, on the main thread: the lock covers the main thread's read.
    mutable std::mutex threadTextLock_;
    std::string threadText_;

    // Render side.
    std::string renderedFont_{defaultFont};
    bool renderedMultiline_ = true;
    RGBA renderedColor_{1, 1, 1, 1};
    std::optional<std::string> lastRenderedText_;
    std::shared_ptr<const RasterImage> image_;
    double renderedWidth_ = 0;
    double renderedHeight_ = 0;
    std::shared_ptr<gpu::ImageBuffer> buffer_;
    bool pendingRender_ = false;
    // A request that gave no image (an empty size, no rasterizer) is not asked for again until
    // something in it changes.
    std::optional<Request> unrenderable_;
    bool building_ = true;
};

template <>
struct Coding<TextValueWrapper> {
    static std::string typeName() { return "TextValueWrapper"; }
    static std::shared_ptr<TextValueWrapper> decode(const Decoder& decoder) { return TextValueWrapper::decode(decoder); }
    static void encode(Encoder& encoder, const TextValueWrapper& item) { item.encode(encoder); }
};

}  // namespace quillora
