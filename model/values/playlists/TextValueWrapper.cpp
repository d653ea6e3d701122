#include "model/values/playlists/TextValueWrapper.h"

#include <cmath>

#include "model/global/RenderMutex.h"
#include "model/values/BoolValue.h"
#include "model/values/playlists/TextRasterizer.h"
#include "platform/coding/Codable.h"
#include "platform/coding/JSONCoding.h"
#include "platform/dispatch/MainQueue.h"

namespace quillora {

std::shared_ptr<TextValueWrapper> TextValueWrapper::create(std::string text) {
    auto item = std::make_shared<TextValueWrapper>(Token{}, std::move(text));
    item->building_ = false;
    return item;
}

TextValueWrapper::TextValueWrapper(Token, std::string text)
    : trigger_(BoolValue::create(false)), text_(text, this), threadText_(std::move(text)) {}

TextValueWrapper::~TextValueWrapper() = default;

void TextValueWrapper::writeRenderSide(std::function<void(TextValueWrapper&)> write) {
    if (building_) {
        write(*this);
        return;
    }
    std::weak_ptr<TextValueWrapper> weak = weak_from_this();
    renderMutexWrite([weak, write = std::move(write)] {
        if (auto item = weak.lock()) write(*item);
    });
}

void TextValueWrapper::setText(std::string text) {
    writeRenderSide([text](TextValueWrapper& item) {
        std::lock_guard lock(item.threadTextLock_);
        item.threadText_ = text;
    });
    text_ = std::move(text);
}

std::string TextValueWrapper::threadText() const {
    std::lock_guard lock(threadTextLock_);
    return threadText_;
}

bool TextValueWrapper::isUpToDate(const Request& request) const {
    return lastRenderedText_ && *lastRenderedText_ == request.text && request.font == renderedFont_ &&
           request.multiline == renderedMultiline_ && request.color == renderedColor_ &&
           request.width == renderedWidth_ && request.height == renderedHeight_ && image_;
}

// Reads threadText without its lock: on the render thread no writer runs beside it.
std::shared_ptr<gpu::ImageBuffer> TextValueWrapper::textureBuffer(const std::string& font, bool multiline,
                                                                  const RGBA& color, double width, double height) {
    if (!pendingRender_) {
        Request request{threadText_, font, multiline, color, width, height};
        if (!isUpToDate(request) && unrenderable_ != request) {
            pendingRender_ = true;
            MainQueue::async([weak = weak_from_this(), font, multiline, color, width, height] {
                if (auto item = weak.lock()) item->renderImage(font, multiline, color, width, height);
            });
        }
    }
    if (buffer_) return buffer_;
    if (!image_) return nullptr;
    auto rasterizer = TextRasterizer::shared();
    if (!rasterizer) return nullptr;
    buffer_ = rasterizer->makeBuffer(*image_);
    return buffer_;
}

void TextValueWrapper::renderImage(const std::string& font, bool multiline, const RGBA& color, double width,
                                   double height) {
    std::string text = threadText();
    Request request{text, font, multiline, color, width, height};
    std::optional<RasterImage> drawn;
    auto rasterizer = TextRasterizer::shared();
    int pixelsWide = static_cast<int>(std::lround(width));
    int pixelsHigh = static_cast<int>(std::lround(height));
    if (rasterizer && pixelsWide > 0 && pixelsHigh > 0)
        drawn = rasterizer->rasterize(TextCanvas{text, font, multiline, color}, pixelsWide, pixelsHigh);
    if (!drawn) {
        writeRenderSide([request](TextValueWrapper& item) {
            item.unrenderable_ = request;
            item.pendingRender_ = false;
        });
        return;
    }
    auto image = std::make_shared<const RasterImage>(std::move(*drawn));
    writeRenderSide([request, image](TextValueWrapper& item) {
        item.renderedWidth_ = request.width;
        item.renderedHeight_ = request.height;
        item.image_ = image;
        item.buffer_.reset();
        item.pendingRender_ = false;
        item.lastRenderedText_ = request.text;
        item.renderedFont_ = request.font;
        item.renderedMultiline_ = request.multiline;
        item.renderedColor_ = request.color;
        item.unrenderable_.reset();
    });
}

std::string TextValueWrapper::transferJSON() const { return encodeToBytes(*this); }

std::shared_ptr<TextValueWrapper> TextValueWrapper::fromTransferJSON(std::string_view json) {
    try {
        return decodeFromBytes<std::shared_ptr<TextValueWrapper>>(json);
    } catch (const DecodingError&) {
        return nullptr;
    }
}

std::shared_ptr<TextValueWrapper> TextValueWrapper::decode(const Decoder& decoder) {
    KeyedDecodingContainer container = decoder.container();
    try {
        auto item = create(container.decode<std::string>("text"));
        if (auto trigger = container.decodeIfPresent<std::shared_ptr<BoolValue>>("trigger")) item->trigger_ = *trigger;
        return item;
    } catch (const DecodingError&) {
        throw DecodingError::typeMismatch("TextValueWrapper", decoder, "Wrong type for TextValueWrapper");
    }
}

void TextValueWrapper::encode(Encoder& encoder) const {
    KeyedEncodingContainer container = encoder.container();
    container.encode("text", text());
    container.encode("trigger", trigger_);
}

}  // namespace quillora
