#include "model/files/MediaFileType.h"

#include <gtest/gtest.h>

namespace quillora {
namespace {

TEST(MediaFileTypeTest, KindsComeFromTheLowerCasedExtension) {
    struct Case {
        const char* extension;
        std::optional<MediaFileType> kind;
    };
    for (const Case& test : {Case{"mp4", MediaFileType::video}, Case{"MOV", MediaFileType::video},
                             Case{"webm", MediaFileType::video}, Case{"gif", MediaFileType::gif},
                             Case{"GIF", MediaFileType::gif}, Case{"jpeg", MediaFileType::image},
                             Case{"Png", MediaFileType::image}, Case{"heic", MediaFileType::image},
                             Case{"ply", std::nullopt}, Case{"", std::nullopt}, Case{".mp4", std::nullopt}})
        EXPECT_EQ(mediaFileTypeFromFileExtension(test.extension), test.kind) << test.extension;
    EXPECT_EQ(rawValue(MediaFileType::gif), "gif");
}

}  // namespace
}  // namespace quillora
