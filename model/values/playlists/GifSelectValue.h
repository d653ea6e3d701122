#pragma once

#include <memory>
#include <vector>

#include "model/values/playlists/GifSelectValueDelegate.h"
#include "model/values/playlists/GifSource.h"
#include "model/values/playlists/GifSourceWrapper.h"
#include "model/values/playlists/PlaylistSelection.h"
#include "platform/coding/CodingFwd.h"

namespace quillora {

// The playlist of a GIF layer: remote and local GIFs, one shown by the GIF renderer (its
// delegate). Selection, triggers, auto-play, undo and the common stored form are the family's.
class GifSelectValue : public PlaylistSelection<GifSourceWrapper> {
    struct Token {};

public:
    static std::shared_ptr<GifSelectValue> create(ItemList sources = {});
    explicit GifSelectValue(Token);
    ~GifSelectValue() override;

    std::shared_ptr<GifSelectValueDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<GifSelectValueDelegate> delegate) { delegate_ = std::move(delegate); }

    // Appends a new item and selects it; a local file is announced.
    void addSource(GifSource source);
    // Appends one new item per source in one list change; the selection stays. Local files
    // are announced in order.
    void addSources(const std::vector<GifSource>& sources);
    // Asks the user for another GIF file for the item and has the renderer load it.
    void replaceSource(const std::shared_ptr<GifSourceWrapper>& item);

    void replaceItem(const std::shared_ptr<GifSourceWrapper>& item) override { replaceSource(item); }
    bool addFile(const std::filesystem::path& file) override;

    friend bool operator==(const GifSelectValue& a, const GifSelectValue& b) { return a.id() == b.id(); }

    // "sources", "selected", "autoplay" (required), "next_trigger", "prev_trigger",
    // "random_trigger" (optional). Errors pass unchanged; a read value records undo.
    static std::shared_ptr<GifSelectValue> decode(const Decoder& decoder);
    void encode(Encoder& encoder) const;

protected:
    void applySelection(int64_t index) override;

private:
    void load(const GifSource& source, GifSelectValueDelegate& delegate);

    std::weak_ptr<GifSelectValueDelegate> delegate_;
};

template <>
struct Coding<GifSelectValue> {
    static std::string typeName() { return "GifSelectValue"; }
    static std::shared_ptr<GifSelectValue> decode(const Decoder& decoder) { return GifSelectValue::decode(decoder); }
    static void encode(Encoder& encoder, const GifSelectValue& value) { value.encode(encoder); }
};

}  // namespace quillora
