#pragma once

#include <memory>
#include <string>

#include "model/values/playlists/MediaURL.h"
#include "platform/coding/CodingFwd.h"
#include "platform/observe/ObservableObject.h"
#include "platform/observe/Published.h"
#include "platform/uuid/UUID.h"

namespace quillora {

class BoolValue;

// One still image of an image playlist: the file's URL, its name and a trigger that selects it.
// Only the URL is kept; the renderer finds out whether the file is there when it loads it.
// Identified, compared and hashed by id.
class ImageSourceWrapper : public ObservableObject {
    struct Token {};

public:
    static std::shared_ptr<ImageSourceWrapper> create(MediaURL url);
    ImageSourceWrapper(Token, MediaURL url);
    ~ImageSourceWrapper() override;
    ImageSourceWrapper(const ImageSourceWrapper&) = delete;
    ImageSourceWrapper& operator=(const ImageSourceWrapper&) = delete;

    // The name of a file: its last path component without the last extension.
    static std::string nameFromURL(const MediaURL& url) { return url.lastPathComponentWithoutExtension(); }

    const UUID& id() const { return id_; }
    Published<MediaURL> url;
    Published<std::string> name;
    const std::shared_ptr<BoolValue>& trigger() const { return trigger_; }
    // Render side: the trigger's output in the last evaluated frame.
    bool lastTriggerState = false;

    friend bool operator==(const ImageSourceWrapper& a, const ImageSourceWrapper& b) { return a.id_ == b.id_; }

    // Keys "id", "url", "name" (required) and "trigger" (a new trigger, off, when missing).
    static std::shared_ptr<ImageSourceWrapper> decode(const Decoder& decoder);
    void encode(Encoder& encoder) const;

private:
    UUID id_ = UUID::random();
    std::shared_ptr<BoolValue> trigger_;
};

template <>
struct Coding<ImageSourceWrapper> {
    static std::string typeName() { return "ImageSourceWrapper"; }
    static std::shared_ptr<ImageSourceWrapper> decode(const Decoder& decoder) { return ImageSourceWrapper::decode(decoder); }
    static void encode(Encoder& encoder, const ImageSourceWrapper& item) { item.encode(encoder); }
};

}  // namespace quillora
