#include "model/values/playlists/GifSelectValue.h"

#include "model/files/MediaFileType.h"
#include "model/values/playlists/LocalMediaNotice.h"
#include "platform/coding/Codable.h"
#include "platform/ui/FileChooser.h"

namespace quillora {

std::shared_ptr<GifSelectValue> GifSelectValue::create(ItemList sources) {
    auto value = std::make_shared<GifSelectValue>(Token{});
    value->finishCreation(std::move(sources));
    return value;
}

GifSelectValue::GifSelectValue(Token) {}

GifSelectValue::~GifSelectValue() = default;

void GifSelectValue::load(const GifSource& source, GifSelectValueDelegate& delegate) {
    if (const MediaURL* url = source.localURL())
        delegate.loadGIF(*url);
    else
        delegate.loadGiphyGIF(*source.gif());
}

void GifSelectValue::applySelection(int64_t index) {
    if (isReindexingSelection()) return;
    auto target = delegate();
    if (!target || index < 0) return;
    if (index < static_cast<int64_t>(sources().size()))
        load(sources()[static_cast<size_t>(index)]->source(), *target);
    else
        target->clearGIF();
}

void GifSelectValue::addSource(GifSource source) {
    ItemList items = sources();
    items.push_back(GifSourceWrapper::create(source));
    setSources(std::move(items));
    auto last = static_cast<int64_t>(sources().size()) - 1;
    commitSelection(last);
    if (const MediaURL* url = source.localURL()) LocalMediaNotice::post(url->path());
}

void GifSelectValue::addSources(const std::vector<GifSource>& newSources) {
    ItemList items = sources();
    for (const GifSource& source : newSources) items.push_back(GifSourceWrapper::create(source));
    setSources(std::move(items));
    for (const GifSource& source : newSources)
        if (const MediaURL* url = source.localURL()) LocalMediaNotice::post(url->path());
}

void GifSelectValue::replaceSource(const std::shared_ptr<GifSourceWrapper>& item) {
    FileChooser::Request request;
    request.allowedContentTypes = {"image/gif"};
    request.message = "Select a replacement GIF";
    std::vector<std::filesystem::path> chosen = FileChooser::choose(request);
    if (chosen.empty()) return;
    MediaURL url = MediaURL::fileURL(chosen.front());
    item->announceChange();
    item->setSource(GifSource::local(url));
    item->name = url.lastPathComponentWithoutExtension();
    LocalMediaNotice::post(url.path());
    int64_t index = indexOf(item->id());
    auto target = delegate();
    if (index >= 0 && target) load(sources()[static_cast<size_t>(index)]->source(), *target);
}

bool GifSelectValue::addFile(const std::filesystem::path& file) {
    MediaURL url = MediaURL::fileURL(file);
    if (mediaFileTypeFromFileExtension(url.pathExtension()) != MediaFileType::gif) return false;
    addSource(GifSource::local(url));
    return true;
}

std::shared_ptr<GifSelectValue> GifSelectValue::decode(const Decoder& decoder) {
    KeyedDecodingContainer container = decoder.container();
    auto value = std::make_shared<GifSelectValue>(Token{});
    value->decodeCommon(container, false);
    value->finishDecoding(true);
    return value;
}

void GifSelectValue::encode(Encoder& encoder) const {
    KeyedEncodingContainer container = encoder.container();
    encodeCommon(container);
}

}  // namespace quillora
