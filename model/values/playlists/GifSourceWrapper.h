#pragma once

#include <memory>
#include <string>

#include "model/values/playlists/GifSource.h"
#include "platform/coding/CodingFwd.h"
#include "platform/observe/ObservableObject.h"
#include "platform/observe/Published.h"
#include "platform/uuid/UUID.h"

namespace quillora {

class BoolValue;

// One GIF of a GIF playlist: its source, a name, and a trigger that selects it. Identified,
// compared and hashed by id.
class GifSourceWrapper : public ObservableObject {
    struct Token {};

public:
    static std::shared_ptr<GifSourceWrapper> create(GifSource source);
    GifSourceWrapper(Token, GifSource source);
    ~GifSourceWrapper() override;
    GifSourceWrapper(const GifSourceWrapper&) = delete;
    GifSourceWrapper& operator=(const GifSourceWrapper&) = delete;

    const UUID& id() const { return id_; }
    const GifSource& source() const { return source_; }
    // Main thread; announced by the caller (replacement announces once for source and name).
    void setSource(GifSource source) { source_ = std::move(source); }
    Published<std::string> name;
    const std::shared_ptr<BoolValue>& trigger() const { return trigger_; }
    // Render side: the trigger's output in the last evaluated frame.
    bool lastTriggerState = false;

    void announceChange() { objectWillChange.emit(); }

    friend bool operator==(const GifSourceWrapper& a, const GifSourceWrapper& b) { return a.id_ == b.id_; }

    // Keys "id", "source", "name" (required) and "trigger" (a new trigger, off, when missing).
    static std::shared_ptr<GifSourceWrapper> decode(const Decoder& decoder);
    void encode(Encoder& encoder) const;

private:
    UUID id_ = UUID::random();
    GifSource source_;
    std::shared_ptr<BoolValue> trigger_;
};

template <>
struct Coding<GifSourceWrapper> {
    static std::string typeName() { return "GifSourceWrapper"; }
    static std::shared_ptr<GifSourceWrapper> decode(const Decoder& decoder) { return GifSourceWrapper::decode(decoder); }
    static void encode(Encoder& encoder, const GifSourceWrapper& item) { item.encode(encoder); }
};

}  // namespace quillora
