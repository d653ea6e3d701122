#include "model/track/TrackMapping.h"

#include <cmath>
#include <vector>

#include "platform/coding/Codable.h"

namespace quillora {
namespace {

TrackMapping::Point readPoint(const KeyedDecodingContainer& container, std::string_view key) {
    auto pair = container.decode<std::vector<double>>(key);
    if (pair.size() != 2)
        throw DecodingError::dataCorruptedForKey(key, container, "Expected a point of two numbers");
    return {pair[0], pair[1]};
}

std::shared_ptr<TrackMapping>& clipboard() {
    static std::shared_ptr<TrackMapping> pin;
    return pin;
}

}  // namespace

TrackMapping::TrackMapping() : TrackMapping(Snapshot{}) {}

TrackMapping::TrackMapping(const Snapshot& values)
    : values_(values), renderValues_(std::make_shared<const Snapshot>(values)) {}

TrackMapping::~TrackMapping() = default;

TrackMapping::Snapshot TrackMapping::renderSnapshot() const { return *renderValues_.load(); }

void TrackMapping::publish() { renderValues_.store(std::make_shared<const Snapshot>(values_)); }

void TrackMapping::setTopLeft(Point point) {
    objectWillChange.emit();
    values_.topLeft = point;
    publish();
}

void TrackMapping::setTopRight(Point point) {
    objectWillChange.emit();
    values_.topRight = point;
    publish();
}

void TrackMapping::setBottomRight(Point point) {
    objectWillChange.emit();
    values_.bottomRight = point;
    publish();
}

void TrackMapping::setBottomLeft(Point point) {
    objectWillChange.emit();
    values_.bottomLeft = point;
    publish();
}

void TrackMapping::setEnabled(bool enabled) {
    objectWillChange.emit();
    values_.enabled = enabled;
    publish();
}

void TrackMapping::setTestPattern(bool testPattern) {
    objectWillChange.emit();
    values_.testPattern = testPattern;
    publish();
}

TrackMapping::Point TrackMapping::center() const {
    const Snapshot& v = values_;
    return {(v.topLeft.x + v.topRight.x + v.bottomRight.x + v.bottomLeft.x) * 0.25,
            (v.topLeft.y + v.topRight.y + v.bottomRight.y + v.bottomLeft.y) * 0.25};
}

void TrackMapping::setCorners(Point topLeft, Point topRight, Point bottomRight, Point bottomLeft) {
    setTopLeft(topLeft);
    setTopRight(topRight);
    setBottomRight(bottomRight);
    setBottomLeft(bottomLeft);
}

void TrackMapping::applyCorners(const Snapshot& corners) {
    setCorners(corners.topLeft, corners.topRight, corners.bottomRight, corners.bottomLeft);
}

void TrackMapping::translate(const Snapshot& start, double dx, double dy) {
    auto moved = [dx, dy](Point p) { return Point{p.x + dx, p.y + dy}; };
    setCorners(moved(start.topLeft), moved(start.topRight), moved(start.bottomRight), moved(start.bottomLeft));
}

void TrackMapping::rotate(const Snapshot& start, double radians, Point centre) {
    const double c = std::cos(radians);
    const double s = std::sin(radians);
    auto turned = [&](Point p) {
        double dx = p.x - centre.x;
        double dy = p.y - centre.y;
        return Point{centre.x + dx * c - dy * s, centre.y + dx * s + dy * c};
    };
    setCorners(turned(start.topLeft), turned(start.topRight), turned(start.bottomRight), turned(start.bottomLeft));
}

void TrackMapping::scale(const Snapshot& start, double factor, Point centre) {
    auto scaled = [&](Point p) {
        return Point{(p.x - centre.x) * factor + centre.x, (p.y - centre.y) * factor + centre.y};
    };
    setCorners(scaled(start.topLeft), scaled(start.topRight), scaled(start.bottomRight), scaled(start.bottomLeft));
}

void TrackMapping::flipHorizontal() {
    const Snapshot old = values_;
    const double cx = center().x;
    setCorners({2 * cx - old.topRight.x, old.topRight.y}, {2 * cx - old.topLeft.x, old.topLeft.y},
               {2 * cx - old.bottomLeft.x, old.bottomLeft.y}, {2 * cx - old.bottomRight.x, old.bottomRight.y});
}

void TrackMapping::flipVertical() {
    const Snapshot old = values_;
    const double cy = center().y;
    setCorners({old.bottomLeft.x, 2 * cy - old.bottomLeft.y}, {old.bottomRight.x, 2 * cy - old.bottomRight.y},
               {old.topRight.x, 2 * cy - old.topRight.y}, {old.topLeft.x, 2 * cy - old.topLeft.y});
}

void TrackMapping::setInset(double m) { setCorners({m, m}, {1 - m, m}, {1 - m, 1 - m}, {m, 1 - m}); }

void TrackMapping::setDiamond(double m) { setCorners({0.5, m}, {1 - m, 0.5}, {0.5, 1 - m}, {m, 0.5}); }

void TrackMapping::setTriangle(double m) { setCorners({0.5, m}, {0.5, m}, {1 - m, 1 - m}, {m, 1 - m}); }

void TrackMapping::reset() { applyCorners(Snapshot{}); }

void TrackMapping::copyToClipboard() const {
    auto pin = std::make_shared<TrackMapping>();
    pin->applyCorners(values_);
    pin->setEnabled(values_.enabled);
    clipboard() = std::move(pin);
}

void TrackMapping::pasteFromClipboard() {
    const std::shared_ptr<TrackMapping>& pin = clipboard();
    if (!pin) return;
    // Copied first: pasting onto the pin that sits in the clipboard stays well defined.
    const Snapshot copied = pin->values_;
    applyCorners(copied);
    setEnabled(copied.enabled);
}

std::shared_ptr<TrackMapping> TrackMapping::decode(const Decoder& decoder) {
    KeyedDecodingContainer container = decoder.container();
    Snapshot values;
    values.topLeft = readPoint(container, "top_left");
    values.topRight = readPoint(container, "top_right");
    values.bottomRight = readPoint(container, "bottom_right");
    values.bottomLeft = readPoint(container, "bottom_left");
    values.enabled = container.decode<bool>("enabled");
    values.testPattern = container.decodeIfPresent<bool>("test_pattern").value_or(false);
    return std::make_shared<TrackMapping>(values);
}

void TrackMapping::encode(Encoder& encoder) const {
    KeyedEncodingContainer container = encoder.container();
    auto point = [](Point p) { return std::vector<double>{p.x, p.y}; };
    container.encode("top_left", point(values_.topLeft));
    container.encode("top_right", point(values_.topRight));
    container.encode("bottom_right", point(values_.bottomRight));
    container.encode("bottom_left", point(values_.bottomLeft));
    container.encode("enabled", values_.enabled);
    container.encode("test_pattern", values_.testPattern);
}

}  // namespace quillora
