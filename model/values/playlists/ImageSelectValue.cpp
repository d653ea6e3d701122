#include "model/values/playlists/ImageSelectValue.h"

#include "model/files/MediaFileType.h"
#include "model/global/RenderMutex.h"
#include "model/values/BoolValue.h"
#include "model/values/playlists/LocalMediaNotice.h"
#include "platform/coding/Codable.h"
#include "platform/ui/FileChooser.h"

namespace quillora {
std::shared_ptr<ImageSelectValue> ImageSelectValue::create(ItemList sources) {
    auto value = std::make_shared<ImageSelectValue>(Token{});
    value->finishCreation(std::move(sources));
    return value;
}

ImageSelectValue::ImageSelectValue(Token) {}

ImageSelectValue::~ImageSelectValue() = default;

void ImageSelectValue::applySelection(int64_t index) {
    _renderSelected.store(index, std::memory_order_relaxed);
    if (isReindexingSelection()) return;
    showItemAt(index);
}

void ImageSelectValue::showItemAt(int64_t index) {
    auto target = delegate();
    if (!target) return;
    const ItemList& items = sources();
    if (index >= 0 && index < static_cast<int64_t>(items.size()))
        target->didSelectSource(items[static_cast<size_t>(index)]);
    else
        target->didClearSource();
}

void ImageSelectValue::postIfMoved(int64_t index) {
    if (index != renderSelected()) postIndex(index);
}

// Inside a frame the list is the render-side copy; on the main thread the list itself.
int64_t ImageSelectValue::currentCount() const {
    return static_cast<int64_t>(isInRenderPass() ? renderSources().size() : sources().size());
}

void ImageSelectValue::performSelectNext() {
    int64_t count = currentCount();
    if (count >= 1) postIfMoved(steppedIndex(renderSelected(), 1, count));
}

void ImageSelectValue::performSelectPrevious() {
    int64_t count = currentCount();
    if (count >= 1) postIfMoved(steppedIndex(renderSelected(), -1, count));
}

void ImageSelectValue::performSelectRandom() {
    int64_t count = currentCount();
    if (count < 2) return;
    int64_t index;
    {
        std::lock_guard lock(picksLock_);
        index = pickOtherIndex(count, renderSelected());
    }
    postIfMoved(index);
}

void ImageSelectValue::selectFirst() {
    if (currentCount() < 1 || renderSelected() == 0) return;
    _renderSelected.store(0, std::memory_order_relaxed);
    postIndex(0);
}

bool ImageSelectValue::itemTriggersActive() const {
    for (const auto& item : renderSources())
        if (item->trigger()->isMappedOnRenderThread()) return true;
    return false;
}

void ImageSelectValue::onItemEdge(int64_t index) { postIfMoved(index); }

void ImageSelectValue::postLocalMediaAdded(const MediaURL& url) {
    if (url.isFileURL()) LocalMediaNotice::post(url.path());
}

void ImageSelectValue::addSource(const MediaURL& url) {
    ItemList items = sources();
    items.push_back(ImageSourceWrapper::create(url));
    setSources(std::move(items));
    commitSelection(static_cast<int64_t>(sources().size()) - 1);
    postLocalMediaAdded(url);
}

void ImageSelectValue::addSources(const std::vector<MediaURL>& urls) {
    ItemList items = sources();
    for (const MediaURL& url : urls) items.push_back(ImageSourceWrapper::create(url));
    setSources(std::move(items));
    for (const MediaURL& url : urls) postLocalMediaAdded(url);
}

void ImageSelectValue::setSourceURL(const std::shared_ptr<ImageSourceWrapper>& item, const MediaURL& url) {
    item->url = url;
    item->name = ImageSourceWrapper::nameFromURL(url);
    postLocalMediaAdded(url);
    int64_t index = indexOf(item->id());
    auto target = delegate();
    if (index >= 0 && target) target->didSelectSource(sources()[static_cast<size_t>(index)]);
}

void ImageSelectValue::replaceSource(const std::shared_ptr<ImageSourceWrapper>& item) {
    FileChooser::Request request;
    request.allowedContentTypes = {"image/*", "image/png", "image/jpeg"};
    request.message = "Select a replacement image";
    std::vector<std::filesystem::path> chosen = FileChooser::choose(request);
    if (chosen.empty()) return;
    setSourceURL(item, MediaURL::fileURL(chosen.front()));
}

bool ImageSelectValue::addFile(const std::filesystem::path& file) {
    MediaURL url = MediaURL::fileURL(file);
    if (mediaFileTypeFromFileExtension(url.pathExtension()) != MediaFileType::image) return false;
    addSource(url);
    return true;
}

std::shared_ptr<ImageSelectValue> ImageSelectValue::decode(const Decoder& decoder) {
    KeyedDecodingContainer container = decoder.container();
    auto value = std::make_shared<ImageSelectValue>(Token{});
    value->decodeCommon(container, false);
    value->finishDecoding(true);
    return value;
}

void ImageSelectValue::encode(Encoder& encoder) const {
    KeyedEncodingContainer container = encoder.container();
    encodeCommon(container);
}

}  // namespace quillora
