#include "model/values/playlists/ExternalVideoSourceWrapper.h"

#include "model/values/BoolValue.h"
#include "model/values/playlists/FileBookmark.h"
#include "platform/coding/Codable.h"
#include "platform/log/Log.h"

namespace quillora {

std::shared_ptr<ExternalVideoSourceWrapper> ExternalVideoSourceWrapper::create(ExternalVideoSource source) {
    auto item = std::make_shared<ExternalVideoSourceWrapper>(Token{}, std::move(source));
    if (const MediaURL* url = item->source.localURL()) {
        if (auto bookmark = FileBookmark::make(url->path())) {
            item->bookmarkData = *bookmark;
            if (auto resolved = FileBookmark::resolve(*bookmark)) {
                item->isAccessingSecurityScope = FileBookmark::startAccessing(*resolved);
                item->source = ExternalVideoSource::local(MediaURL::fileURL(*resolved));
            }
        }
    }
    item->loadPreviewImage();
    return item;
}

ExternalVideoSourceWrapper::ExternalVideoSourceWrapper(Token, ExternalVideoSource source)
    : source(std::move(source)), trigger_(BoolValue::create(false)) {}

ExternalVideoSourceWrapper::~ExternalVideoSourceWrapper() { stopFileAccess(); }

void ExternalVideoSourceWrapper::stopFileAccess() { isAccessingSecurityScope = false; }

void ExternalVideoSourceWrapper::clearPreviews() {
    nsImage = nullptr;
    std::optional<MediaURL> none;
    urlImage.set(std::move(none));
}

void ExternalVideoSourceWrapper::ensureFileAccess() {
    const MediaURL* url = source.localURL();
    if (!url || isAccessingSecurityScope) return;
    MediaURL current = *url;
    isAccessingSecurityScope = FileBookmark::startAccessing(current.path());
    if (!isAccessingSecurityScope) recoverFileAccess(current);
}

void ExternalVideoSourceWrapper::recoverFileAccess(const MediaURL& url) {
    if (!bookmarkData) {
        logLine("[MEDIA-DEBUG-BOOKMARK] no bookmark data: " + url.lastPathComponent());
    } else if (auto resolved = FileBookmark::resolve(*bookmarkData); !resolved) {
        logLine("[MEDIA-DEBUG-BOOKMARK] bookmark resolution failed: " + url.lastPathComponent());
    } else {
        isAccessingSecurityScope = FileBookmark::startAccessing(*resolved);
        MediaURL resolvedURL = MediaURL::fileURL(*resolved);
        if (isAccessingSecurityScope) {
            source = ExternalVideoSource::local(resolvedURL);
            return;
        }
        logLine("[MEDIA-DEBUG-BOOKMARK] resolved but startAccessing failed: " + resolvedURL.lastPathComponent());
    }
    if (auto fresh = FileBookmark::make(url.path())) {
        if (auto resolved = FileBookmark::resolve(*fresh)) {
            isAccessingSecurityScope = FileBookmark::startAccessing(*resolved);
            if (isAccessingSecurityScope) {
                MediaURL resolvedURL = MediaURL::fileURL(*resolved);
                source = ExternalVideoSource::local(resolvedURL);
                bookmarkData = *fresh;
                logLine("[MEDIA-DEBUG-BOOKMARK] recovered via fresh path bookmark: " + resolvedURL.lastPathComponent());
                return;
            }
        }
    }
    logLine("[MEDIA-DEBUG-BOOKMARK] recovery FAILED, file unreadable until re-imported: " + url.path().string());
}

// Local previews come from the shared image cache, which the interface layer provides; until
// it asks, a local clip shows no picture.
void ExternalVideoSourceWrapper::loadPreviewImage() {
    if (const PexelsVideo* video = source.pexelsVideo()) urlImage = MediaURL::fromString(video->image);
}

std::shared_ptr<ExternalVideoSourceWrapper> ExternalVideoSourceWrapper::decode(const Decoder& decoder) {
    KeyedDecodingContainer container = decoder.container();
    std::shared_ptr<ExternalVideoSourceWrapper> item;
    try {
        UUID id = container.decode<UUID>("id");
        ExternalVideoSource source = container.decode<ExternalVideoSource>("source");
        item = std::make_shared<ExternalVideoSourceWrapper>(Token{}, std::move(source));
        item->id_ = id;
        if (auto trigger = container.decodeIfPresent<std::shared_ptr<BoolValue>>("trigger")) item->trigger_ = *trigger;
        if (auto bookmark = container.decodeIfPresent<std::string>("bookmark_data")) {
            std::optional<std::string> bytes = FileBookmark::base64Decoded(*bookmark);
            if (!bytes) throw DecodingError::dataCorruptedForKey("bookmark_data", container, "Invalid Base64 data.");
            item->bookmarkData = std::move(*bytes);
        }
        item->trimStart = container.decodeIfPresent<float>("trim_start").value_or(0.0f);
        item->trimEnd = container.decodeIfPresent<float>("trim_end").value_or(1.0f);
        item->cropLeft = container.decodeIfPresent<float>("crop_left").value_or(0.0f);
        item->cropRight = container.decodeIfPresent<float>("crop_right").value_or(0.0f);
        item->cropTop = container.decodeIfPresent<float>("crop_top").value_or(0.0f);
        item->cropBottom = container.decodeIfPresent<float>("crop_bottom").value_or(0.0f);
        item->useOriginalVideo = container.decodeIfPresent<bool>("use_original_video").value_or(false);
    } catch (const DecodingError&) {
        throw DecodingError::typeMismatch("ExternalVideoSourceWrapper", decoder,
                                          "Wrong type for ExternalVideoSourceWrapper");
    }
    if (const MediaURL* url = item->source.localURL()) item->recoverFileAccess(MediaURL(*url));
    item->loadPreviewImage();
    return item;
}

void ExternalVideoSourceWrapper::encode(Encoder& encoder) const {
    KeyedEncodingContainer container = encoder.container();
    container.encode("source", source);
    container.encode("id", id_);
    container.encode("trigger", trigger_);
    container.encode("trim_start", trimStart);
    container.encode("trim_end", trimEnd);
    container.encode("crop_left", cropLeft);
    container.encode("crop_right", cropRight);
    container.encode("crop_top", cropTop);
    container.encode("crop_bottom", cropBottom);
    if (useOriginalVideo) container.encode("use_original_video", true);
    if (const MediaURL* url = source.localURL()) {
        std::optional<std::string> bookmark = FileBookmark::make(url->path());
        if (!bookmark) bookmark = bookmarkData;
        if (bookmark) container.encode("bookmark_data", FileBookmark::base64Encoded(*bookmark));
    }
}

}  // namespace quillora
