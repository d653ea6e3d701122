#include "model/values/Point2DValue.h"

#include "model/values/FloatValue.h"
#include "platform/coding/Codable.h"
#include "platform/coding/KeyedDecodingContainer.h"
#include "platform/coding/KeyedEncodingContainer.h"

namespace quillora {

std::shared_ptr<Point2DValue> Point2DValue::create(float x, float y) {
    auto point = std::make_shared<Point2DValue>(Token{});
    point->x_ = FloatValue::create(x);
    point->y_ = FloatValue::create(y);
    point->observeCoordinates();
    return point;
}

Point2DValue::Point2DValue(Token) {}

Point2DValue::~Point2DValue() = default;

void Point2DValue::observeCoordinates() {
    cancellables_.clear();
    for (const auto& coordinate : {x_, y_}) {
        cancellables_.emplace_back(coordinate->objectWillChange.connect([weak = weak_from_this()] {
            if (auto point = weak.lock()) point->objectWillChange.emit();
        }));
    }
}

bool Point2DValue::updateForFrame(Track* track, Project* project, Chain* chain) {
    bool xDirty = x_->updateForFrame(track, project, chain);
    bool yDirty = y_->updateForFrame(track, project, chain);
    float rx = x_->renderedValue();
    float ry = y_->renderedValue();
    if (!xDirty && !yDirty && rx == lastRenderedPoint_[0] && ry == lastRenderedPoint_[1] &&
        !x_->isMappedOnRenderThread() && !y_->isMappedOnRenderThread())
        return false;
    lastRenderedPoint_ = {rx, ry};
    return true;
}

std::shared_ptr<Point2DValue> Point2DValue::decode(const Decoder& decoder) {
    auto point = std::make_shared<Point2DValue>(Token{});
    point->x_ = FloatValue::create(0.5f);
    point->y_ = FloatValue::create(0.5f);
    KeyedDecodingContainer container = decoder.container();
    try {
        if (auto x = container.decodeIfPresent<std::shared_ptr<FloatValue>>("x")) {
            point->x_ = *x;
            if (auto y = container.decodeIfPresent<std::shared_ptr<FloatValue>>("y")) point->y_ = *y;
        }
    } catch (const DecodingError&) {
        // A damaged coordinate keeps 0.5 for itself and what follows it.
    }
    point->observeCoordinates();
    return point;
}

void Point2DValue::encode(Encoder& encoder) const {
    KeyedEncodingContainer container = encoder.container();
    container.encode("x", x_);
    container.encode("y", y_);
}

}  // namespace quillora
