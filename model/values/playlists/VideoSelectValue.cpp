#include "model/values/playlists/VideoSelectValue.h"

#include "model/files/MediaFileType.h"
#include "model/values/BoolValue.h"
#include "model/values/playlists/FileBookmark.h"
#include "platform/coding/Codable.h"
#include "platform/dispatch/MainQueue.h"
#include "platform/ui/FileChooser.h"

namespace quillora {

std::shared_ptr<VideoSelectValue> VideoSelectValue::create(ItemList sources) {
    auto value = std::make_shared<VideoSelectValue>(Token{});
    value->finishCreation(std::move(sources));
    return value;
}

std::shared_ptr<VideoSelectValue> VideoSelectValue::initFromSources(const std::vector<ExternalVideoSource>& sources) {
    ItemList items;
    for (const ExternalVideoSource& source : sources) items.push_back(ExternalVideoSourceWrapper::create(source));
    return create(std::move(items));
}

VideoSelectValue::VideoSelectValue(Token) : playTrigger_(BoolValue::create(false)) {}

VideoSelectValue::~VideoSelectValue() = default;

void VideoSelectValue::applySelection(int64_t index) {
    if (isReindexingSelection()) return;
    auto target = delegate();
    if (!target) return;
    const ItemList& items = sources();
    if (index >= 0 && index < static_cast<int64_t>(items.size()))
        target->didSelectSource(items[static_cast<size_t>(index)]);
    else
        target->didClearSource();
}

void VideoSelectValue::evaluateExtraTriggers(Track* track, Project* project) {
    // Only evaluated: the renderer reads its render value as the play state.
    playTrigger_->updateForFrame(track, project);
}

void VideoSelectValue::performSelectNext() {
    auto count = static_cast<int64_t>(sources().size());
    if (count < 1) return;
    lastPickKind_ = PickKind::next;
    int64_t index = ((selected() + 1) % count + count) % count;
    commitSelection(index);
}

void VideoSelectValue::performSelectRandom() {
    auto count = static_cast<int64_t>(sources().size());
    if (count < 2) return;
    lastPickKind_ = PickKind::random;
    int64_t index = pickRandomIndex();
    pendingRandomIndex_.reset();
    commitSelection(index);
}

void VideoSelectValue::restartFromTransport() {
    pendingRandomIndex_.reset();
    post(&VideoSelectValue::selectFirst);
}

int64_t VideoSelectValue::pickRandomIndex() {
    auto count = static_cast<int64_t>(sources().size());
    if (pendingRandomIndex_ && *pendingRandomIndex_ >= 0 && *pendingRandomIndex_ < count &&
        *pendingRandomIndex_ != selected())
        return *pendingRandomIndex_;
    int64_t index = pickOtherIndex(count, selected());
    pendingRandomIndex_ = index;
    return index;
}

std::shared_ptr<ExternalVideoSourceWrapper> VideoSelectValue::upcomingSource() {
    auto count = static_cast<int64_t>(sources().size());
    if (count < 2) return nullptr;
    bool randomMapped = randomTrigger()->isMapped();
    bool nextMapped = nextTrigger()->isMapped();
    bool random = randomMapped != nextMapped ? randomMapped : lastPickKind_ == PickKind::random;
    int64_t index = random ? pickRandomIndex() : ((selected() + 1) % count + count) % count;
    if (index < 0 || index >= count) return nullptr;
    return sources()[static_cast<size_t>(index)];
}

void VideoSelectValue::addSource(ExternalVideoSource source) {
    ItemList items = sources();
    items.push_back(ExternalVideoSourceWrapper::create(source));
    setSources(std::move(items));
    commitSelection(static_cast<int64_t>(sources().size()) - 1);
    source.postLocalMediaAdded();
}

void VideoSelectValue::addSources(const std::vector<ExternalVideoSource>& newSources) {
    ItemList items = sources();
    for (const ExternalVideoSource& source : newSources) items.push_back(ExternalVideoSourceWrapper::create(source));
    setSources(std::move(items));
    for (const ExternalVideoSource& source : newSources) source.postLocalMediaAdded();
}

void VideoSelectValue::relinkSource(const std::shared_ptr<ExternalVideoSourceWrapper>& item, ExternalVideoSource source) {
    if (item->isAccessingSecurityScope && item->source.isLocal()) item->stopFileAccess();
    item->source = source;
    item->bookmarkData.reset();
    if (const MediaURL* url = source.localURL()) item->bookmarkData = FileBookmark::make(url->path());
    item->announceChange();
    item->clearPreviews();
    source.postLocalMediaAdded();
    int64_t index = indexOf(item->id());
    auto target = delegate();
    if (index >= 0 && target) target->didSelectSource(sources()[static_cast<size_t>(index)]);
}

void VideoSelectValue::replaceSource(const std::shared_ptr<ExternalVideoSourceWrapper>& item) {
    FileChooser::Request request;
    request.allowedContentTypes = {"video/*", "video/quicktime"};
    request.message = "Select a replacement video";
    std::vector<std::filesystem::path> chosen = FileChooser::choose(request);
    if (chosen.empty()) return;
    relinkSource(item, ExternalVideoSource::local(MediaURL::fileURL(chosen.front())));
}

bool VideoSelectValue::addFile(const std::filesystem::path& file) {
    MediaURL url = MediaURL::fileURL(file);
    if (mediaFileTypeFromFileExtension(url.pathExtension()) != MediaFileType::video) return false;
    addSource(ExternalVideoSource::local(url));
    return true;
}

std::shared_ptr<VideoSelectValue> VideoSelectValue::decode(const Decoder& decoder) {
    KeyedDecodingContainer container = decoder.container();
    auto value = std::make_shared<VideoSelectValue>(Token{});
    try {
        value->decodeCommon(container, true);
        if (auto trigger = container.decodeIfPresent<std::shared_ptr<BoolValue>>("play_trigger"))
            value->playTrigger_ = *trigger;
    } catch (const DecodingError&) {
        throw DecodingError::typeMismatch("VideoSelectValue", decoder, "Wrong type for Video Select Value");
    }
    value->finishDecoding(true);
    return value;
}

void VideoSelectValue::encode(Encoder& encoder) const {
    KeyedEncodingContainer container = encoder.container();
    encodeCommon(container);
    container.encode("play_trigger", playTrigger_);
}

}  // namespace quillora
