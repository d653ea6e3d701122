#include "model/projection/MaskShape.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/coding/Codable.h"
#include "platform/coding/JSONCoding.h"

namespace quillora {
namespace {

using nlohmann::json;
using Kind = MaskShape::Kind;

MaskShape shape(Kind kind, std::vector<NormalizedPoint> points) {
    MaskShape value;
    value.kind = kind;
    value.points = std::move(points);
    return value;
}

TEST(MaskShapeTest, AnEllipseIsACircleMeasuredInDrawingCoordinates) {
    auto path = shape(Kind::ellipse, {{0.5, 0.5}, {0.6, 0.5}, {0.9, 0.9}}).pathInRect(0, 0, 1000, 500);
    ASSERT_EQ(path.size(), 1u);
    auto circle = std::get<MaskShape::Circle>(path[0]);
    EXPECT_EQ(circle.center, (NormalizedPoint{500, 250}));
    EXPECT_DOUBLE_EQ(circle.radius, 100);
}

TEST(MaskShapeTest, PathsByKind) {
    const NormalizedPoint p0{0, 0}, p1{10, 0}, p2{10, 10};
    struct Case {
        const char* name;
        Kind kind;
        std::vector<NormalizedPoint> points;
        size_t elements;
    };
    const Case cases[] = {
        {"ellipse with one point", Kind::ellipse, {p0}, 0},
        {"polygon with none", Kind::polygon, {}, 0},
        {"polygon with one point", Kind::polygon, {p0}, 2},
        {"polygon of three", Kind::polygon, {p0, p1, p2}, 4},
        {"freehand with none", Kind::freehand, {}, 0},
        {"freehand with one point", Kind::freehand, {p0}, 1},
        {"freehand with two", Kind::freehand, {p0, p1}, 2},
        {"freehand with three", Kind::freehand, {p0, p1, p2}, 3},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MaskShape::buildPath(c.kind, c.points).size(), c.elements) << c.name;

    auto stroke = MaskShape::buildPath(Kind::freehand, {p0, p1, p2});
    EXPECT_EQ(std::get<MaskShape::MoveTo>(stroke[0]).point, p0);
    auto curve = std::get<MaskShape::QuadCurveTo>(stroke[1]);
    EXPECT_EQ(curve.control, p1);
    EXPECT_EQ(curve.point, (NormalizedPoint{10, 5}));
    EXPECT_EQ(std::get<MaskShape::LineTo>(stroke[2]).point, p2);
    EXPECT_TRUE(std::holds_alternative<MaskShape::Close>(MaskShape::buildPath(Kind::polygon, {p0, p1}).back()));
}

TEST(MaskShapeTest, StoredFormRoundTripsWithKindObjects) {
    MaskShape original = shape(Kind::freehand, {{0.25, 0.5}, {0.75, 1}});
    json stored = encodeToJSON(original);
    EXPECT_EQ(stored.at("kind"), json({{"freehand", json::object()}}));
    EXPECT_EQ(stored.at("points"), json::parse("[[0.25,0.5],[0.75,1.0]]"));
    MaskShape back = decodeFromJSON<MaskShape>(stored);
    EXPECT_EQ(back.id, original.id);
    EXPECT_EQ(back.kind, Kind::freehand);
    EXPECT_EQ(back.points, original.points);
}

TEST(MaskShapeTest, BadFormsFail) {
    json good = encodeToJSON(shape(Kind::polygon, {{0, 0}}));
    auto with = [&good](const char* key, json value) {
        json form = good;
        form[key] = std::move(value);
        return form;
    };
    auto without = [&good](const char* key) {
        json form = good;
        form.erase(key);
        return form;
    };
    const std::pair<const char*, json> kindCases[] = {
        {"two kinds", with("kind", json{{"polygon", json::object()}, {"ellipse", json::object()}})},
        {"unknown kind", with("kind", json{{"circle", json::object()}})},
        {"no kind key", with("kind", json::object())},
    };
    for (const auto& [name, form] : kindCases) {
        try {
            decodeFromJSON<MaskShape>(form);
            ADD_FAILURE() << name;
        } catch (const DecodingError& error) {
            EXPECT_EQ(error.kind(), DecodingError::Kind::typeMismatch) << name;
            EXPECT_EQ(error.debugDescription(), "Invalid number of keys found, expected one.") << name;
            EXPECT_EQ(codingPathDescription(error.codingPath()), "kind") << name;
        }
    }
    const std::pair<const char*, json> otherCases[] = {
        {"no id", without("id")},
        {"no points", without("points")},
        {"point of three numbers", with("points", json::parse("[[0,0,0]]"))},
        {"point of text", with("points", json::parse(R"([["a","b"]])"))},
        {"points not a list", with("points", 3)},
        {"more points than the cap", with("points", json(std::vector<json>(65537, json::array({0, 0}))))},
    };
    for (const auto& [name, form] : otherCases) EXPECT_THROW(decodeFromJSON<MaskShape>(form), DecodingError) << name;
}

}  // namespace
}  // namespace quillora
