#pragma once

#include <memory>

#include "model/parameters/InteractableParameter.h"
#include "model/values/playlists/PlaylistSelection.h"
#include "model/values/playlists/TextSelectValueDelegate.h"
#include "model/values/playlists/TextValueWrapper.h"
#include "platform/coding/CodingFwd.h"

namespace quillora {

// The playlist of a text source: texts, one shown by the owner (its delegate). Unlike the media
// playlists it stores the selection first and then tells the owner the selected text, every
// time, reindexing included; it takes no files and has nothing to replace.
class TextSelectValue : public PlaylistSelection<TextValueWrapper>, public InteractableParameter {
    struct Token {};

public:
    static std::shared_ptr<TextSelectValue> create(ItemList sources);
    explicit TextSelectValue(Token);
    ~TextSelectValue() override;

    const UUID& id() const override { return PlaylistSelection::id(); }

    std::shared_ptr<TextSelectValueDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<TextSelectValueDelegate> delegate) { delegate_ = std::move(delegate); }

    // Appends the text and selects it.
    void addSource(std::shared_ptr<TextValueWrapper> item);
    // Tells the owner the selected text, or that there is none.
    void notifySelection();

    void reindexSelection(int64_t index) override { commitSelection(index); }

    friend bool operator==(const TextSelectValue& a, const TextSelectValue& b) { return a.id() == b.id(); }

    // "sources", "selected", "autoplay" (required), "next_trigger", "prev_trigger",
    // "random_trigger" (optional). Any failure after the object was opened is one type
    // mismatch naming TextSelectValue.
    static std::shared_ptr<TextSelectValue> decode(const Decoder& decoder);
    void encode(Encoder& encoder) const;

protected:
    void applySelection(int64_t) override { notifySelection(); }
    void commitSelection(int64_t index) override;

private:
    std::weak_ptr<TextSelectValueDelegate> delegate_;
};

template <>
struct Coding<TextSelectValue> {
    static std::string typeName() { return "TextSelectValue"; }
    static std::shared_ptr<TextSelectValue> decode(const Decoder& decoder) { return TextSelectValue::decode(decoder); }
    static void encode(Encoder& encoder, const TextSelectValue& value) { value.encode(encoder); }
};

}  // namespace quillora
