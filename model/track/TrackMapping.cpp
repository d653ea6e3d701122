#include "model/track/TrackMapping.h"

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
