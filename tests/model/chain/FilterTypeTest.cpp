#include "model/chain/FilterType.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace quillora {
namespace {

TEST(FilterTypeTest, RawStringsAreTheCaseNames) {
    EXPECT_EQ(allFilterTypes().size(), 64u);
    EXPECT_EQ(allFilterTypes().front(), FilterType::image);
    EXPECT_EQ(allFilterTypes().back(), FilterType::transition);
    EXPECT_EQ(rawValue(FilterType::pixelHeightField), "pixelHeightField");
    EXPECT_EQ(rawValue(FilterType::mirrorZoom), "mirrorZoom");
    EXPECT_EQ(filterTypeFromRawValue("ouff"), FilterType::ouff);
    EXPECT_EQ(filterTypeFromRawValue("Blur"), std::nullopt);
    EXPECT_EQ(filterTypeFromRawValue(""), std::nullopt);
}

TEST(FilterTypeTest, EveryCaseRoundTripsAndHashesByItsName) {
    std::set<std::string> names;
    for (FilterType type : allFilterTypes()) {
        EXPECT_EQ(filterTypeFromRawValue(rawValue(type)), type);
        EXPECT_EQ(std::hash<FilterType>()(type), std::hash<std::string_view>()(rawValue(type)));
        names.emplace(rawValue(type));
    }
    EXPECT_EQ(names.size(), 64u);
}

}  // namespace
}  // namespace quillora
