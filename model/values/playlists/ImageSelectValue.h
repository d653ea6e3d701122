#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include "model/values/playlists/ImageSelectValueDelegate.h"
#include "model/values/playlists/ImageSourceWrapper.h"
#include "model/values/playlists/MediaURL.h"
#include "model/values/playlists/PlaylistSelection.h"
#include "platform/coding/CodingFwd.h"

namespace quillora {

// The playlist of an image source: image files, one shown by the image renderer (its
// delegate) with a crossfade.
//
// Its selection operations work from a render-side copy of the selection, `_renderSelected`
// (the last index handed to applySelection), and run at once on the thread that calls them —
// the render thread for trigger edges — posting only the final apply-and-store to the main
// queue, and nothing when the render side already shows the target.
class ImageSelectValue : public PlaylistSelection<ImageSourceWrapper> {
    struct Token {};

public:
    static std::shared_ptr<ImageSelectValue> create(ItemList sources = {});
    explicit ImageSelectValue(Token);
    ~ImageSelectValue() override;

    std::shared_ptr<ImageSelectValueDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<ImageSelectValueDelegate> delegate) { delegate_ = std::move(delegate); }

    // Render-side copy of the selection; readable from any thread.
    int64_t renderSelected() const { return _renderSelected.load(std::memory_order_relaxed); }

    // Appends one new item and selects it (the renderer loads it).
    void addSource(const MediaURL& url);
    // Appends one new item per URL in one list change; the selection and the renderer stay.
    void addSources(const std::vector<MediaURL>& urls);
    // Points an existing item at another file and has the renderer load it, selected or not.
    void setSourceURL(const std::shared_ptr<ImageSourceWrapper>& item, const MediaURL& url);
    // Asks the user for a replacement image file for the item.
    void replaceSource(const std::shared_ptr<ImageSourceWrapper>& item);
    // Announces a local file to the project's media bookkeeping.
    static void postLocalMediaAdded(const MediaURL& url);

    // Computed from the render-side selection, at once on the calling thread.
    void performSelectNext() override;
    void performSelectPrevious() override;
    void performSelectRandom() override;
    void selectFirst() override;

    void selectNext() override { performSelectNext(); }
    void selectPrevious() override { performSelectPrevious(); }
    void selectRandom() override { performSelectRandom(); }
    void replaceItem(const std::shared_ptr<ImageSourceWrapper>& item) override { replaceSource(item); }
    bool addFile(const std::filesystem::path& file) override;
    void autoPlayNext() override { performSelectNext(); }
    void autoPlayReset() override { selectFirst(); }

    // "sources", "selected", "autoplay" (required), "next_trigger", "prev_trigger",
    // "random_trigger" (optional). Errors pass unchanged; a read value records undo.
    static std::shared_ptr<ImageSelectValue> decode(const Decoder& decoder);
    void encode(Encoder& encoder) const;

protected:
    void applySelection(int64_t index) override;
    void onNextEdge() override { performSelectNext(); }
    void onPreviousEdge() override { performSelectPrevious(); }
    void onRandomEdge() override { performSelectRandom(); }
    // Item triggers count only while at least one of them is mapped.
    bool itemTriggersActive() const override;
    void onItemEdge(int64_t index) override;

private:
    int64_t currentCount() const;
    void showItemAt(int64_t index);
    void postIfMoved(int64_t index);

    std::weak_ptr<ImageSelectValueDelegate> delegate_;
    std::atomic<int64_t> _renderSelected{0};
    // Random picks are asked for from the render and the main thread.
    std::mutex picksLock_;
};

template <>
struct Coding<ImageSelectValue> {
    static std::string typeName() { return "ImageSelectValue"; }
    static std::shared_ptr<ImageSelectValue> decode(const Decoder& decoder) { return ImageSelectValue::decode(decoder); }
    static void encode(Encoder& encoder, const ImageSelectValue& value) { value.encode(encoder); }
};

}  // namespace quillora
