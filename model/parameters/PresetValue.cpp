#include "model/parameters/PresetValue.h"

#include <array>

#include "platform/coding/Codable.h"

namespace quillora {
namespace {

constexpr std::array<std::string_view, 6> caseNames = {"float", "bool", "color", "select", "point2d", "text"};

template <class... F>
struct Overloaded : F... {
    using F::operator()...;
};
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

}  // namespace

std::string_view PresetValue::caseName() const { return caseNames[payload.index()]; }

PresetValue PresetValue::decode(const Decoder& decoder) {
    KeyedDecodingContainer container = decoder.container();
    std::string_view found;
    int count = 0;
    for (std::string_view name : caseNames)
        if (container.contains(name)) {
            found = name;
            ++count;
        }
    if (count != 1)
        throw DecodingError::typeMismatch("PresetValue", container, "Invalid number of keys found, expected one.");
    KeyedDecodingContainer inner = container.nestedContainer(found);
    if (found == "float") return {Float{inner.decode<float>("_0")}};
    if (found == "bool") return {Bool{inner.decode<bool>("_0")}};
    if (found == "color") return {Color{inner.decode<float>("r"), inner.decode<float>("g"), inner.decode<float>("b")}};
    if (found == "select") return {Select{inner.decode<int64_t>("_0")}};
    if (found == "point2d") return {Point2D{inner.decode<float>("x"), inner.decode<float>("y")}};
    return {Text{inner.decode<std::string>("_0")}};
}

void PresetValue::encode(Encoder& encoder) const {
    KeyedEncodingContainer container = encoder.container();
    KeyedEncodingContainer inner = container.nestedContainer(caseName());
    std::visit(Overloaded{
                   [&](const Float& v) { inner.encode("_0", v.value); },
                   [&](const Bool& v) { inner.encode("_0", v.value); },
                   [&](const Color& v) {
                       inner.encode("r", v.r);
                       inner.encode("g", v.g);
                       inner.encode("b", v.b);
                   },
                   [&](const Select& v) { inner.encode("_0", v.value); },
                   [&](const Point2D& v) {
                       inner.encode("x", v.x);
                       inner.encode("y", v.y);
                   },
                   [&](const Text& v) { inner.encode("_0", v.value); },
               },
               payload);
}

}  // namespace quillora
