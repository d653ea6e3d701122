#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "platform/coding/CodingFwd.h"
#include "platform/observe/ObservableObject.h"
#include "platform/observe/Subscription.h"

namespace quillora {

class Chain;
class FloatValue;
class Project;
class Track;

// The value of a two-dimensional point: one complete float value per coordinate, each with its
// own mapping and modulators. The point announces whenever a coordinate does and evaluates both
// in one frame call. Two points are equal only when they are the same object.
class Point2DValue : public ObservableObject, public std::enable_shared_from_this<Point2DValue> {
    struct Token {};

public:
    static std::shared_ptr<Point2DValue> create(float x, float y);
    explicit Point2DValue(Token);
    ~Point2DValue() override;
    Point2DValue(const Point2DValue&) = delete;
    Point2DValue& operator=(const Point2DValue&) = delete;
    friend bool operator==(const Point2DValue& a, const Point2DValue& b) { return &a == &b; }

    const std::shared_ptr<FloatValue>& x() const { return x_; }
    const std::shared_ptr<FloatValue>& y() const { return y_; }

    // Render thread: evaluates x, then y; answers whether the point changed (a point with a
    // mapped coordinate always has).
    bool updateForFrame(Track* track, Project* project, Chain* chain);
    const std::array<float, 2>& lastRenderedPoint() const { return lastRenderedPoint_; }

    // {"x": float value, "y": float value}. Once the object opens, reading never fails: a
    // missing or damaged coordinate ends the reading with 0.5 for what is left.
    static std::shared_ptr<Point2DValue> decode(const Decoder& decoder);
    void encode(Encoder& encoder) const;

private:
    void observeCoordinates();

    std::vector<Subscription> cancellables_;
    std::shared_ptr<FloatValue> x_;
    std::shared_ptr<FloatValue> y_;
    std::array<float, 2> lastRenderedPoint_{-1, -1};
};

template <>
struct Coding<Point2DValue> {
    static std::string typeName() { return "Point2DValue"; }
    static std::shared_ptr<Point2DValue> decode(const Decoder& decoder) { return Point2DValue::decode(decoder); }
    static void encode(Encoder& encoder, const Point2DValue& value) { value.encode(encoder); }
};

}  // namespace quillora
