#include "model/values/playlists/MediaURL.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/coding/Codable.h"
#include "platform/coding/JSONCoding.h"

namespace quillora {
namespace {

TEST(MediaURLTest, FileURLsEncodeTheirPathAndDecodeBack) {
    struct Case {
        const char* path;
        const char* text;
    };
    for (const Case& test : {Case{"/media/clip.gif", "file:///media/clip.gif"},
                             Case{"/media/party night/a+b.gif", "file:///media/party%20night/a+b.gif"},
                             Case{"/m/100%/é.png", "file:///m/100%25/%C3%A9.png"},
                             Case{"/m/what?#.png", "file:///m/what%3F%23.png"}}) {
        MediaURL url = MediaURL::fileURL(test.path);
        EXPECT_EQ(url.absoluteString(), test.text);
        EXPECT_TRUE(url.isFileURL());
        EXPECT_EQ(url.path(), test.path);
        EXPECT_EQ(MediaURL::fromString(test.text), url);
    }
}

TEST(MediaURLTest, NamesAndExtensionsDropOnlyTheLastExtension) {
    MediaURL url = MediaURL::fileURL("/photos/Beach.Night.PNG");
    EXPECT_EQ(url.lastPathComponent(), "Beach.Night.PNG");
    EXPECT_EQ(url.lastPathComponentWithoutExtension(), "Beach.Night");
    EXPECT_EQ(url.pathExtension(), "PNG");
    MediaURL hidden = MediaURL::fileURL("/photos/.hidden");
    EXPECT_EQ(hidden.pathExtension(), "");
    EXPECT_EQ(hidden.lastPathComponentWithoutExtension(), ".hidden");
    auto remote = MediaURL::fromString("https://cdn.example/a/b/photo.jpg?size=2");
    ASSERT_TRUE(remote);
    EXPECT_FALSE(remote->isFileURL());
    EXPECT_EQ(remote->path(), "");
    EXPECT_EQ(remote->lastPathComponent(), "photo.jpg");
}

TEST(MediaURLTest, StoredFormTakesURLsAndAbsolutePathsOnly) {
    EXPECT_EQ(decodeFromJSON<MediaURL>("/plain/path.gif").absoluteString(), "file:///plain/path.gif");
    for (const nlohmann::json& bad : {nlohmann::json("relative/path.gif"), nlohmann::json(""), nlohmann::json("has space:x"),
                                      nlohmann::json(12)}) {
        EXPECT_THROW(decodeFromJSON<MediaURL>(bad), DecodingError) << bad.dump();
    }
    try {
        decodeFromJSON<MediaURL>("not a url");
        ADD_FAILURE();
    } catch (const DecodingError& error) {
        EXPECT_EQ(error.kind(), DecodingError::Kind::dataCorrupted);
        EXPECT_EQ(error.debugDescription(), "Invalid URL string.");
    }
    EXPECT_EQ(encodeToJSON(MediaURL::fileURL("/a b")), "file:///a%20b");
}

}  // namespace
}  // namespace quillora
