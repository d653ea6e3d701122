#include "model/chain/EffectParameterState.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>
#include <type_traits>
#include <variant>

#include "platform/coding/Codable.h"

namespace quillora {
namespace {

constexpr std::array<std::string_view, 5> caseNames{"float", "bool", "color", "select", "point2d"};

}  // namespace

bool EffectParameterState::Value::approximatelyEqual(float a, float b) {
    return std::fabs(a - b) <= 0.0001f * std::max({1.0f, std::fabs(a), std::fabs(b)});
}

bool EffectParameterState::Value::approximatelyEquals(const Value& a, const Value& b) {
    if (a.payload.index() != b.payload.index()) return false;
    return std::visit(
        [&b](const auto& left) {
            using Case = std::decay_t<decltype(left)>;
            const Case& right = std::get<Case>(b.payload);
            if constexpr (std::is_same_v<Case, Float>) {
                return approximatelyEqual(left.value, right.value);
            } else if constexpr (std::is_same_v<Case, Color>) {
                return approximatelyEqual(left.h, right.h) && approximatelyEqual(left.s, right.s) &&
                       approximatelyEqual(left.v, right.v);
            } else if constexpr (std::is_same_v<Case, Point2D>) {
                return approximatelyEqual(left.x, right.x) && approximatelyEqual(left.y, right.y);
            } else {
                return left == right;
            }
        },
        a.payload);
}

EffectParameterState::Value EffectParameterState::Value::decode(const Decoder& decoder) {
    KeyedDecodingContainer container = decoder.container();
    std::string_view found;
    int count = 0;
    for (const std::string& key : container.allKeys())
        for (std::string_view name : caseNames)
            if (key == name) {
                found = name;
                ++count;
            }
    if (count != 1)
        throw DecodingError::typeMismatch(Coding<Value>::typeName(), container,
                                          "Invalid number of keys found, expected one.");

    KeyedDecodingContainer inner = container.nestedContainer(found);
    if (found == "float") return Float{inner.decode<float>("_0")};
    if (found == "bool") return Bool{inner.decode<bool>("_0")};
    if (found == "color") return Color{inner.decode<float>("h"), inner.decode<float>("s"), inner.decode<float>("v")};
    if (found == "select") return Select{inner.decode<int64_t>("_0")};
    return Point2D{inner.decode<float>("x"), inner.decode<float>("y")};
}

void EffectParameterState::Value::encode(Encoder& encoder) const {
    KeyedEncodingContainer container = encoder.container();
    std::visit(
        [&container](const auto& value) {
            using Case = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<Case, Float>) {
                container.nestedContainer("float").encode("_0", value.value);
            } else if constexpr (std::is_same_v<Case, Bool>) {
                container.nestedContainer("bool").encode("_0", value.value);
            } else if constexpr (std::is_same_v<Case, Color>) {
                KeyedEncodingContainer inner = container.nestedContainer("color");
                inner.encode("h", value.h);
                inner.encode("s", value.s);
                inner.encode("v", value.v);
            } else if constexpr (std::is_same_v<Case, Select>) {
                container.nestedContainer("select").encode("_0", value.index);
            } else {
                KeyedEncodingContainer inner = container.nestedContainer("point2d");
                inner.encode("x", value.x);
                inner.encode("y", value.y);
            }
        },
        payload);
}

EffectParameterState EffectParameterState::decode(const Decoder& decoder) {
    KeyedDecodingContainer container = decoder.container();
    return EffectParameterState{container.decode<std::string>("name"), container.decode<Value>("value")};
}

void EffectParameterState::encode(Encoder& encoder) const {
    KeyedEncodingContainer container = encoder.container();
    container.encode("name", name);
    container.encode("value", value);
}

}  // namespace quillora
