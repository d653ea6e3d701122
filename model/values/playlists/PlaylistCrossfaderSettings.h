#pragma once

#include <memory>
#include <string>
#include <vector>

#include "model/track/ISFMixer.h"
#include "model/track/Track.h"
#include "model/values/playlists/PlaylistCrossfader.h"
#include "platform/coding/CodingFwd.h"
#include "platform/observe/Subscription.h"

namespace quillora {

class BoolValue;
class Chain;
class Project;
class SelectValue;

// The settings of a playlist's crossfade as the playlist section and the stored form see them:
// the on/off switch, the duration, the blend mode (mirrored into a select of the offered blend
// modes) and the curve. Main thread; each setter hands its value to the render-side fade. The
// switch and the select stay the same objects for the life of the settings, so the render
// thread may evaluate them.
class PlaylistCrossfaderSettings : public std::enable_shared_from_this<PlaylistCrossfaderSettings> {
    struct Token {};

public:
    // Defaults: off, 0.5 s, the mix blend, linear; the select follows the blend mode and a
    // choice made in the select becomes the blend mode one main-queue turn later.
    static std::shared_ptr<PlaylistCrossfaderSettings> create();
    explicit PlaylistCrossfaderSettings(Token);

    // The display names of the offered blend modes, in menu order.
    static std::vector<std::string> blendOptionNames();

    const std::shared_ptr<BoolValue>& enabled() const { return enabled_; }
    void setEnabled(bool on);
    float duration() const { return duration_; }
    void setDuration(float seconds);
    ISFMixer::BlendMode blendMode() const { return blendMode_; }
    // Also moves the select to the mode's entry when the mode is offered.
    void setBlendMode(ISFMixer::BlendMode mode);
    const std::shared_ptr<SelectValue>& blendSelect() const { return blendSelect_; }
    Track::CrossfadeCurve curve() const { return curve_; }
    void setCurve(Track::CrossfadeCurve curve);

    // Fresh identities for the switch and the select (after a copy of the owning slot).
    void regenerateValueIDs();

    // The fade the owner's render thread runs.
    PlaylistCrossfader& fade() { return *fade_; }
    // Render thread, from the owner's per-frame parameter update: evaluates the switch and the
    // select (mapped or not) and hands their rendered values to the fade.
    void updateRenderValues(Track* track, Project* project, Chain* chain);

    // "enabled", "duration", "blendMode", "blendSelect", "curve". Reading starts from the
    // defaults; a mistyped or unknown value of any key but "blendSelect" fails the reading, a bad
    // "blendSelect" is made anew over the offered names.
    static std::shared_ptr<PlaylistCrossfaderSettings> decode(const Decoder& decoder);
    void encode(Encoder& encoder) const;

private:
    void syncRenderCopies();
    void observeBlendSelect();
    void adoptBlendModeFromSelect();
    static std::shared_ptr<SelectValue> makeSelect(ISFMixer::BlendMode mode);

    std::shared_ptr<BoolValue> enabled_;
    float duration_ = 0.5f;
    ISFMixer::BlendMode blendMode_ = ISFMixer::BlendMode::mixBO;
    std::shared_ptr<SelectValue> blendSelect_;
    Track::CrossfadeCurve curve_ = Track::CrossfadeCurve::linear;
    std::unique_ptr<PlaylistCrossfader> fade_ = std::make_unique<PlaylistCrossfader>();
    // Set while the blend mode is taken over from the select, so the two do not chase each other.
    bool isSyncingBlendSelect_ = false;
    Subscription blendSelectSink_;
};

template <>
struct Coding<PlaylistCrossfaderSettings> {
    static std::string typeName() { return "PlaylistCrossfader"; }
    static std::shared_ptr<PlaylistCrossfaderSettings> decode(const Decoder& decoder) {
        return PlaylistCrossfaderSettings::decode(decoder);
    }
    static void encode(Encoder& encoder, const PlaylistCrossfaderSettings& value) { value.encode(encoder); }
};

}  // namespace quillora
