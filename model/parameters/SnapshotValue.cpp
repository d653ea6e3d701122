#include "model/parameters/SnapshotValue.h"

#include <array>

#include "model/parameters/ParameterValue.h"
#include "model/values/BoolValue.h"
#include "model/values/ColorValue.h"
#include "model/values/FloatValue.h"
#include "model/values/Point2DValue.h"
#include "model/values/SelectValue.h"
#include "platform/coding/Codable.h"

namespace quillora {
namespace {

constexpr std::array<std::string_view, 6> caseNames = {"float", "bool", "color", "select", "point2d", "none"};

template <class T>
T decodePayload(const KeyedDecodingContainer& container, std::string_view key) {
    return container.nestedContainer(key).decode<T>("_0");
}

}  // namespace

std::string_view SnapshotValue::caseName() const { return caseNames[payload.index()]; }

SnapshotValue SnapshotValue::capture(const ParameterValue& value) {
    switch (value.kind()) {
        case ParameterValue::Kind::float_: return {FloatSnapshot::capture(*value.get<FloatValue>())};
        case ParameterValue::Kind::bool_: return {BoolSnapshot::capture(*value.get<BoolValue>())};
        case ParameterValue::Kind::select: return {SelectSnapshot::capture(*value.get<SelectValue>())};
        case ParameterValue::Kind::color: return {ColorSnapshot::capture(*value.get<ColorValue>())};
        case ParameterValue::Kind::point2d: return {Point2DSnapshot::capture(*value.get<Point2DValue>())};
        case ParameterValue::Kind::text:
        case ParameterValue::Kind::texture: return {None{}};
    }
    return {None{}};
}

void SnapshotValue::apply(const ParameterValue& value) const {
    if (auto* snapshot = std::get_if<FloatSnapshot>(&payload)) {
        if (auto* target = value.get<FloatValue>()) snapshot->apply(*target);
    } else if (auto* snapshot = std::get_if<BoolSnapshot>(&payload)) {
        if (auto* target = value.get<BoolValue>()) snapshot->apply(*target);
    } else if (auto* snapshot = std::get_if<SelectSnapshot>(&payload)) {
        if (auto* target = value.get<SelectValue>()) snapshot->apply(*target);
    } else if (auto* snapshot = std::get_if<ColorSnapshot>(&payload)) {
        if (auto* target = value.get<ColorValue>()) snapshot->apply(*target);
    } else if (auto* snapshot = std::get_if<Point2DSnapshot>(&payload)) {
        if (auto* target = value.get<Point2DValue>()) snapshot->apply(*target);
    }
}

SnapshotValue SnapshotValue::decode(const Decoder& decoder) {
    KeyedDecodingContainer container = decoder.container();
    std::string_view found;
    int count = 0;
    for (std::string_view name : caseNames)
        if (container.contains(name)) {
            found = name;
            ++count;
        }
    if (count != 1)
        throw DecodingError::typeMismatch("SnapshotValue", container, "Invalid number of keys found, expected one.");
    if (found == "float") return {decodePayload<FloatSnapshot>(container, found)};
    if (found == "bool") return {decodePayload<BoolSnapshot>(container, found)};
    if (found == "color") return {decodePayload<ColorSnapshot>(container, found)};
    if (found == "select") return {decodePayload<SelectSnapshot>(container, found)};
    if (found == "point2d") return {decodePayload<Point2DSnapshot>(container, found)};
    container.nestedContainer(found);  // must be an object; its contents are not read
    return {None{}};
}

void SnapshotValue::encode(Encoder& encoder) const {
    KeyedEncodingContainer container = encoder.container();
    KeyedEncodingContainer inner = container.nestedContainer(caseName());
    std::visit(
        [&](const auto& snapshot) {
            if constexpr (!std::is_same_v<std::decay_t<decltype(snapshot)>, None>) inner.encode("_0", snapshot);
        },
        payload);
}

}  // namespace quillora
