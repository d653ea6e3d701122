#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "model/parameters/InteractableParameter.h"
#include "model/values/playlists/ExternalVideoSource.h"
#include "model/values/playlists/ExternalVideoSourceWrapper.h"
#include "model/values/playlists/PlaylistSelection.h"
#include "model/values/playlists/VideoSelectValueDelegate.h"
#include "platform/coding/CodingFwd.h"

namespace quillora {

// The playlist of a video source: clips, one played by the video renderer (its delegate). Its
// own parts: a play trigger whose render value the renderer takes as its play state, and the
// kind of the last pick with a reserved random pick, so that the renderer can prepare the clip
// that the next pick will select (upcomingSource) and that pick then lands on it.
class VideoSelectValue : public PlaylistSelection<ExternalVideoSourceWrapper>, public InteractableParameter {
    struct Token {};

public:
    enum class PickKind : uint8_t { next, random };

    static std::shared_ptr<VideoSelectValue> create(ItemList sources = {});
    // Each source wrapped in a new clip, in order.
    static std::shared_ptr<VideoSelectValue> initFromSources(const std::vector<ExternalVideoSource>& sources);
    explicit VideoSelectValue(Token);
    ~VideoSelectValue() override;

    const UUID& id() const override { return PlaylistSelection::id(); }

    std::shared_ptr<VideoSelectValueDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<VideoSelectValueDelegate> delegate) { delegate_ = std::move(delegate); }

    const std::shared_ptr<BoolValue>& playTrigger() const { return playTrigger_; }
    PickKind lastPickKind() const { return lastPickKind_; }
    const std::optional<int64_t>& pendingRandomIndex() const { return pendingRandomIndex_; }

    // Appends a new clip and selects it; a local file is announced.
    void addSource(ExternalVideoSource source);
    // Appends one new clip per source in one list change; the selection stays.
    void addSources(const std::vector<ExternalVideoSource>& sources);
    // Points a clip at another source and has the renderer play it, selected or not.
    void relinkSource(const std::shared_ptr<ExternalVideoSourceWrapper>& item, ExternalVideoSource source);
    // Asks the user for a replacement video file for the clip.
    void replaceSource(const std::shared_ptr<ExternalVideoSourceWrapper>& item);
    // The clip the next pick will select (a random pick is drawn and reserved); none with
    // fewer than two clips. Main thread.
    std::shared_ptr<ExternalVideoSourceWrapper> upcomingSource();

    void performSelectNext() override;
    void performSelectRandom() override;
    void restartFromTransport() override;

    void replaceItem(const std::shared_ptr<ExternalVideoSourceWrapper>& item) override { replaceSource(item); }
    bool addFile(const std::filesystem::path& file) override;

    friend bool operator==(const VideoSelectValue& a, const VideoSelectValue& b) { return a.id() == b.id(); }

    // "sources", "selected" (required), "autoplay" (a new auto-player when missing or
    // unreadable), "next_trigger", "prev_trigger", "random_trigger", "play_trigger" (optional).
    // Any failure after the object was opened is one "Wrong type for Video Select Value" type
    // mismatch without the cause.
    static std::shared_ptr<VideoSelectValue> decode(const Decoder& decoder);
    void encode(Encoder& encoder) const;

protected:
    void applySelection(int64_t index) override;
    void evaluateExtraTriggers(Track* track, Project* project) override;

private:
    int64_t pickRandomIndex();

    std::weak_ptr<VideoSelectValueDelegate> delegate_;
    std::shared_ptr<BoolValue> playTrigger_;
    PickKind lastPickKind_ = PickKind::next;
    std::optional<int64_t> pendingRandomIndex_;
};

template <>
struct Coding<VideoSelectValue> {
    static std::string typeName() { return "VideoSelectValue"; }
    static std::shared_ptr<VideoSelectValue> decode(const Decoder& decoder) { return VideoSelectValue::decode(decoder); }
    static void encode(Encoder& encoder, const VideoSelectValue& value) { value.encode(encoder); }
};

}  // namespace quillora
