#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <variant>

#include "model/global/Gif.h"
#include "model/values/playlists/MediaURL.h"
#include "model/values/playlists/PexelsVideo.h"
#include "platform/coding/CodingFwd.h"

namespace quillora {

// Where the clip of a video playlist comes from: a stock video, a local file or a GIF of the
// GIF search service. A plain value; the whole value is its identity.
class ExternalVideoSource {
public:
    enum class Kind : uint8_t { pexels, local, gif };

    static ExternalVideoSource pexels(PexelsVideo video) { return ExternalVideoSource(std::move(video)); }
    static ExternalVideoSource local(MediaURL url) { return ExternalVideoSource(std::move(url)); }
    static ExternalVideoSource gif(Gif gif) { return ExternalVideoSource(std::move(gif)); }

    Kind kind() const { return static_cast<Kind>(value_.index()); }
    bool isLocal() const { return kind() == Kind::local; }
    const PexelsVideo* pexelsVideo() const { return std::get_if<PexelsVideo>(&value_); }
    const MediaURL* localURL() const { return std::get_if<MediaURL>(&value_); }
    const Gif* gifRecord() const { return std::get_if<Gif>(&value_); }

    // Tells the project's media bookkeeping about a local file; stock videos and GIFs are not
    // announced.
    void postLocalMediaAdded() const;

    // Same case, and the whole stock record, the same file URL or the same GIF.
    friend bool operator==(const ExternalVideoSource&, const ExternalVideoSource&) = default;

    // {"pexels"|"local"|"gif": {"_0": payload}}; exactly one case key is needed ("Invalid
    // number of keys found, expected one."), other keys are ignored.
    static ExternalVideoSource decode(const Decoder& decoder);
    void encode(Encoder& encoder) const;

private:
    explicit ExternalVideoSource(std::variant<PexelsVideo, MediaURL, Gif> value) : value_(std::move(value)) {}

    std::variant<PexelsVideo, MediaURL, Gif> value_;
};

template <>
struct Coding<ExternalVideoSource> {
    static std::string typeName() { return "ExternalVideoSource"; }
    static ExternalVideoSource decode(const Decoder& decoder) { return ExternalVideoSource::decode(decoder); }
    static void encode(Encoder& encoder, const ExternalVideoSource& source) { source.encode(encoder); }
};

}  // namespace quillora

template <>
struct std::hash<quillora::ExternalVideoSource> {
    size_t operator()(const quillora::ExternalVideoSource& source) const noexcept;
};
