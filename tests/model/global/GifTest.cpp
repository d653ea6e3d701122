#include "model/global/Gif.h"

#include <gtest/gtest.h>

#include <functional>

#include <nlohmann/json.hpp>

#include "platform/coding/Codable.h"
#include "platform/coding/JSONCoding.h"

namespace quillora {
namespace {

nlohmann::json rendition(const char* url) {
    return {{"url", url}, {"width", "200"}, {"height", "113"}};
}

nlohmann::json serviceGif() {
    return {{"id", "abc123"},
            {"title", "Dancing cat"},
            {"images",
             {{"fixed_width_small_still", rendition("https://media.example/still.gif")},
              {"480w_still", rendition("https://media.example/480.gif")},
              {"fixed_width_downsampled", {{"url", "https://media.example/small.gif"}, {"webp", nullptr},
                                           {"width", "200"}, {"height", "113"}}},
              {"fixed_width", {{"url", "https://media.example/w.gif"}, {"mp4", "https://media.example/w.mp4"},
                               {"width", "200"}, {"height", "113"}}},
              {"fixed_height", rendition("https://media.example/h.gif")}}}};
}

TEST(GifTest, OwnStoredFormDropsThe480StillAndAlwaysWritesTheSmallStill) {
    Gif gif = decodeFromJSON<Gif>(serviceGif());
    ASSERT_TRUE(gif.images.still480w);
    EXPECT_FALSE(gif.images.fixedWidthSmall.webp);
    EXPECT_EQ(gif.images.fixedWidth.mp4, std::optional<std::string>("https://media.example/w.mp4"));

    nlohmann::json stored = encodeToJSON(gif);
    const nlohmann::json& images = stored["images"];
    EXPECT_EQ(images.size(), 4u);
    EXPECT_FALSE(images.contains("480w_still"));
    EXPECT_FALSE(images["fixed_width_downsampled"].contains("webp"));
    Gif reread = decodeFromJSON<Gif>(stored);
    EXPECT_FALSE(reread.images.still480w);
    EXPECT_EQ(reread.images.fixedWidthSmallStill, gif.images.fixedWidthSmallStill);

    gif.images.fixedWidthSmallStill.reset();
    stored = encodeToJSON(gif);
    ASSERT_TRUE(stored["images"].contains("fixed_width_small_still"));
    EXPECT_TRUE(stored["images"]["fixed_width_small_still"].is_null());
    EXPECT_FALSE(decodeFromJSON<Gif>(stored).images.fixedWidthSmallStill);
}

TEST(GifTest, AFailureInsideIsOneTypeMismatchForGif) {
    nlohmann::json missingRendition = serviceGif();
    missingRendition["images"].erase("fixed_height");
    nlohmann::json wrongTitle = serviceGif();
    wrongTitle["title"] = 7;
    for (const nlohmann::json& damaged : {missingRendition, wrongTitle}) {
        try {
            decodeFromJSON<Gif>(damaged);
            ADD_FAILURE() << damaged.dump();
        } catch (const DecodingError& error) {
            EXPECT_EQ(error.kind(), DecodingError::Kind::typeMismatch);
            EXPECT_EQ(error.typeName(), "Gif");
            EXPECT_FALSE(error.underlyingError());
        }
    }
    try {
        decodeFromJSON<GifImages>(missingRendition["images"]);
        ADD_FAILURE();
    } catch (const DecodingError& error) {
        EXPECT_EQ(error.typeName(), "GifImage");
        EXPECT_EQ(error.debugDescription(), "Wrong type for GifImage");
    }
}

TEST(GifTest, IdentityIsTheServiceId) {
    Gif a = decodeFromJSON<Gif>(serviceGif());
    Gif b = a;
    b.title = "Another title";
    EXPECT_EQ(a, b);
    EXPECT_EQ(std::hash<Gif>()(a), std::hash<Gif>()(b));
    b.id = "other";
    EXPECT_FALSE(a == b);
}

}  // namespace
}  // namespace quillora
