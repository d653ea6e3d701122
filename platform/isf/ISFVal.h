#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace quillora::isf {

// One value of an ISF input: a flag, an integer, a float, a 2-D point or an RGBA colour.
// Components are kept as doubles; an integer is exact up to 2^53.
struct ISFVal {
    enum class Kind { None, Bool, Long, Float, Point2D, Color };

    Kind kind = Kind::None;
    std::array<double, 4> components{};

    static ISFVal makeBool(bool value) { return {Kind::Bool, {value ? 1.0 : 0.0, 0, 0, 0}}; }
    static ISFVal makeLong(int64_t value) { return {Kind::Long, {static_cast<double>(value), 0, 0, 0}}; }
    static ISFVal makeFloat(double value) { return {Kind::Float, {value, 0, 0, 0}}; }
    static ISFVal makePoint2D(double x, double y) { return {Kind::Point2D, {x, y, 0, 0}}; }
    static ISFVal makeColor(double r, double g, double b, double a) { return {Kind::Color, {r, g, b, a}}; }

    bool isNone() const { return kind == Kind::None; }
    // The flag: any non-zero first component.
    bool getBool() const { return components[0] != 0.0; }
    // The first component rounded to the nearest integer (saturating; not-a-number gives 0).
    int64_t getLong() const;
    double getFloat() const { return components[0]; }
    std::array<double, 2> getPoint2D() const { return {components[0], components[1]}; }
    std::array<double, 4> getColor() const { return components; }

    // A short text for logs and tests ("0.5", "(1, 2)", "(1, 0, 0, 1)").
    std::string description() const;

    friend bool operator==(const ISFVal&, const ISFVal&) = default;
};

}  // namespace quillora::isf
