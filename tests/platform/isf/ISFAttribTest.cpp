#include "platform/isf/ISFAttrib.h"

#include <gtest/gtest.h>

namespace quillora::isf {
namespace {

ISFAttrib make(ISFAttribType type, ISFVal defaultVal) {
    ISFAttrib::Declaration d;
    d.name = "x";
    d.type = type;
    d.defaultVal = defaultVal;
    return ISFAttrib(std::move(d));
}

TEST(ISFAttribTest, ValuesTakeTheKindOfTheInput) {
    ISFAttrib longInput = make(ISFAttribType::Long, ISFVal::makeLong(1));
    longInput.setCurrentVal(ISFVal::makeFloat(2.6));
    EXPECT_EQ(longInput.currentVal(), ISFVal::makeLong(3));

    ISFAttrib flag = make(ISFAttribType::Bool, ISFVal::makeBool(false));
    flag.setCurrentVal(ISFVal::makeFloat(0.5));
    EXPECT_EQ(flag.currentVal().kind, ISFVal::Kind::Bool);
    EXPECT_TRUE(flag.currentVal().getBool());

    ISFAttrib point = make(ISFAttribType::Point2D, ISFVal::makePoint2D(0, 0));
    point.setCurrentVal(ISFVal::makeColor(3, 4, 5, 6));
    EXPECT_EQ(point.currentVal().getPoint2D(), (std::array<double, 2>{3, 4}));
    EXPECT_EQ(point.defaultVal(), ISFVal::makePoint2D(0, 0));
}

TEST(ISFAttribTest, LongValueForAMenuPosition) {
    ISFAttrib::Declaration d;
    d.type = ISFAttribType::Long;
    d.values = {10, 20, 30};
    ISFAttrib attrib(d);
    EXPECT_EQ(attrib.valueForLabelIndex(0), 10);
    EXPECT_EQ(attrib.valueForLabelIndex(2), 30);
    EXPECT_EQ(attrib.valueForLabelIndex(3), 3);
    EXPECT_EQ(attrib.valueForLabelIndex(-1), -1);
}

}  // namespace
}  // namespace quillora::isf
