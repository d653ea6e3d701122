#include "model/values/playlists/PexelsVideo.h"

#include <array>
#include <string_view>

#include "platform/coding/Codable.h"

namespace quillora {
namespace {

constexpr std::array<std::string_view, 4> qualityNames{"hd", "sd", "hls", "uhd"};

PexelsVideo::User decodeUser(const Decoder& decoder) {
    KeyedDecodingContainer container = decoder.container();
    PexelsVideo::User user;
    user.id = container.decode<int64_t>("id");
    user.name = container.decode<std::string>("name");
    user.url = container.decode<std::string>("url");
    return user;
}

PexelsVideo::VideoFile decodeVideoFile(const Decoder& decoder) {
    KeyedDecodingContainer container = decoder.container();
    PexelsVideo::VideoFile file;
    file.id = container.decode<int64_t>("id");
    std::string quality = container.decode<std::string>("quality");
    size_t index = 0;
    while (index < qualityNames.size() && qualityNames[index] != quality) ++index;
    if (index == qualityNames.size())
        throw DecodingError::dataCorruptedForKey(
            "quality", container, "Cannot initialize Quality from invalid String value " + quality);
    file.quality = static_cast<PexelsVideo::VideoFile::Quality>(index);
    file.fileType = container.decode<std::string>("file_type");
    file.width = container.decodeIfPresent<int64_t>("width");
    file.height = container.decodeIfPresent<int64_t>("height");
    file.link = container.decode<std::string>("link");
    return file;
}

PexelsVideo::VideoPicture decodeVideoPicture(const Decoder& decoder) {
    KeyedDecodingContainer container = decoder.container();
    PexelsVideo::VideoPicture picture;
    picture.id = container.decode<int64_t>("id");
    picture.picture = container.decode<std::string>("picture");
    picture.nr = container.decode<int64_t>("nr");
    return picture;
}

template <class T>
std::vector<T> decodeList(const KeyedDecodingContainer& container, std::string_view key, T (*decodeOne)(const Decoder&)) {
    UnkeyedDecodingContainer list = container.nestedUnkeyedContainer(key);
    std::vector<T> values;
    while (!list.isAtEnd()) values.push_back(decodeOne(list.superDecoder()));
    return values;
}

}  // namespace

PexelsVideo PexelsVideo::decode(const Decoder& decoder) {
    KeyedDecodingContainer container = decoder.container();
    PexelsVideo video;
    video.id = container.decode<int64_t>("id");
    video.width = container.decode<int64_t>("width");
    video.height = container.decode<int64_t>("height");
    video.url = container.decode<std::string>("url");
    video.image = container.decode<std::string>("image");
    video.duration = container.decode<int64_t>("duration");
    video.user = decodeUser(container.decoderForKey("user"));
    video.videoFiles = decodeList(container, "video_files", &decodeVideoFile);
    video.videoPictures = decodeList(container, "video_pictures", &decodeVideoPicture);
    return video;
}

void PexelsVideo::encode(Encoder& encoder) const {
    KeyedEncodingContainer container = encoder.container();
    container.encode("id", id);
    container.encode("width", width);
    container.encode("height", height);
    container.encode("url", url);
    container.encode("image", image);
    container.encode("duration", duration);
    KeyedEncodingContainer userContainer = container.nestedContainer("user");
    userContainer.encode("id", user.id);
    userContainer.encode("name", user.name);
    userContainer.encode("url", user.url);
    UnkeyedEncodingContainer files = container.nestedUnkeyedContainer("video_files");
    for (const VideoFile& file : videoFiles) {
        KeyedEncodingContainer entry = files.nestedContainer();
        entry.encode("id", file.id);
        entry.encode("quality", qualityNames[static_cast<size_t>(file.quality)]);
        entry.encode("file_type", file.fileType);
        entry.encodeIfPresent("width", file.width);
        entry.encodeIfPresent("height", file.height);
        entry.encode("link", file.link);
    }
    UnkeyedEncodingContainer pictures = container.nestedUnkeyedContainer("video_pictures");
    for (const VideoPicture& picture : videoPictures) {
        KeyedEncodingContainer entry = pictures.nestedContainer();
        entry.encode("id", picture.id);
        entry.encode("picture", picture.picture);
        entry.encode("nr", picture.nr);
    }
}

}  // namespace quillora
