#pragma once

#include <memory>
#include <optional>
#include <string>

#include "model/values/playlists/ExternalVideoSource.h"
#include "model/values/playlists/MediaURL.h"
#include "model/values/playlists/RasterImage.h"
#include "platform/coding/CodingFwd.h"
#include "platform/observe/ObservableObject.h"
#include "platform/observe/Published.h"
#include "platform/uuid/UUID.h"

namespace quillora {

class BoolValue;

// One clip of a video playlist: its source with what belongs to the clip (identity, the
// bookmark and access state of a local file, trim, crop, a trigger, previews). Identified,
// compared and hashed by id. Only the previews announce their own changes; code that changes
// another field announces it with announceChange().
class ExternalVideoSourceWrapper : public ObservableObject {
    struct Token {};

public:
    // A new clip; a local file is bookmarked, resolved and opened for reading.
    static std::shared_ptr<ExternalVideoSourceWrapper> create(ExternalVideoSource source);
    ExternalVideoSourceWrapper(Token, ExternalVideoSource source);
    ~ExternalVideoSourceWrapper() override;
    ExternalVideoSourceWrapper(const ExternalVideoSourceWrapper&) = delete;
    ExternalVideoSourceWrapper& operator=(const ExternalVideoSourceWrapper&) = delete;

    const UUID& id() const { return id_; }
    ExternalVideoSource source;
    std::optional<std::string> bookmarkData;
    bool isAccessingSecurityScope = false;
    float trimStart = 0;
    float trimEnd = 1;
    float cropLeft = 0;
    float cropRight = 0;
    float cropTop = 0;
    float cropBottom = 0;
    bool useOriginalVideo = false;
    const std::shared_ptr<BoolValue>& trigger() const { return trigger_; }
    // Render side: the trigger's output in the last evaluated frame.
    bool lastTriggerState = false;
    // Previews for the interface: a local clip's picture, a stock clip's picture address.
    Published<std::shared_ptr<const RasterImage>> nsImage{nullptr, this};
    Published<std::optional<MediaURL>> urlImage{std::nullopt, this};

    void announceChange() { objectWillChange.emit(); }
    // Drops both previews (the clip is about to show something else).
    void clearPreviews();

    // Before the clip is opened: makes sure a local file can be read, recovering it from the
    // bookmark when the plain attempt fails.
    void ensureFileAccess();
    // Finds a local file again through its bookmark, or through a fresh bookmark of its path.
    void recoverFileAccess(const MediaURL& url);
    // Gives up the access to the old file before the clip points elsewhere.
    void stopFileAccess();

    friend bool operator==(const ExternalVideoSourceWrapper& a, const ExternalVideoSourceWrapper& b) {
        return a.id_ == b.id_;
    }

    // "id" and "source" required, the rest optional; any failure after the object was opened is
    // one type mismatch naming ExternalVideoSourceWrapper. A read local clip recovers its file.
    static std::shared_ptr<ExternalVideoSourceWrapper> decode(const Decoder& decoder);
    void encode(Encoder& encoder) const;

private:
    void loadPreviewImage();

    UUID id_ = UUID::random();
    std::shared_ptr<BoolValue> trigger_;
};

template <>
struct Coding<ExternalVideoSourceWrapper> {
    static std::string typeName() { return "ExternalVideoSourceWrapper"; }
    static std::shared_ptr<ExternalVideoSourceWrapper> decode(const Decoder& decoder) {
        return ExternalVideoSourceWrapper::decode(decoder);
    }
    static void encode(Encoder& encoder, const ExternalVideoSourceWrapper& item) { item.encode(encoder); }
};

}  // namespace quillora
