#include "model/parameters/ParameterValue.h"

#include <array>
#include <functional>

#include "model/values/BoolValue.h"
#include "model/values/ColorValue.h"
#include "model/values/FloatValue.h"
#include "model/values/Point2DValue.h"
#include "model/values/SelectValue.h"
#include "model/values/TextValue.h"
#include "model/values/TextureValue.h"
#include "platform/coding/Codable.h"

namespace quillora {
namespace {

constexpr std::array<std::string_view, 7> caseNames = {"bool",   "float",   "color",  "text",
                                                       "select", "texture", "point2d"};

// The identity that equality and hashing use: the value object's id, or the object itself.
struct Identity {
    const void* object = nullptr;
    const UUID* id = nullptr;
};

Identity identityOf(const ParameterValue& value) {
    switch (value.kind()) {
        case ParameterValue::Kind::bool_: {
            auto* object = value.get<BoolValue>();
            return {object, object ? &object->id() : nullptr};
        }
        case ParameterValue::Kind::float_: {
            auto* object = value.get<FloatValue>();
            return {object, object ? &object->id() : nullptr};
        }
        case ParameterValue::Kind::select: {
            auto* object = value.get<SelectValue>();
            return {object, object ? &object->id() : nullptr};
        }
        case ParameterValue::Kind::texture: {
            auto* object = value.get<TextureValue>();
            return {object, object ? &object->id() : nullptr};
        }
        case ParameterValue::Kind::text: {
            auto* object = value.get<TextValue>();
            return {object, object ? &object->id() : nullptr};
        }
        default: break;
    }
    return {std::visit([](const auto& held) -> const void* { return held.get(); }, value.storage()), nullptr};
}

}  // namespace

std::string_view ParameterValue::caseName(Kind kind) { return caseNames[static_cast<size_t>(kind)]; }

bool operator==(const ParameterValue& a, const ParameterValue& b) {
    if (a.kind() != b.kind()) return false;
    Identity left = identityOf(a);
    Identity right = identityOf(b);
    if (left.id && right.id) return *left.id == *right.id;
    return left.object == right.object;
}

size_t ParameterValue::hash() const {
    Identity identity = identityOf(*this);
    size_t seed = storage_.index();
    size_t part = identity.id ? std::hash<UUID>()(*identity.id) : std::hash<const void*>()(identity.object);
    return seed ^ (part + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2));
}

ParameterValue ParameterValue::decode(const Decoder& decoder) {
    KeyedDecodingContainer container = decoder.container();
    std::string_view found;
    int count = 0;
    for (std::string_view name : caseNames)
        if (container.contains(name)) {
            found = name;
            ++count;
        }
    if (count != 1)
        throw DecodingError::typeMismatch("ParameterValue", container, "Invalid number of keys found, expected one.");
    KeyedDecodingContainer inner = container.nestedContainer(found);
    if (found == "bool") return inner.decode<std::shared_ptr<BoolValue>>("_0");
    if (found == "float") return inner.decode<std::shared_ptr<FloatValue>>("_0");
    if (found == "select") return inner.decode<std::shared_ptr<SelectValue>>("_0");
    if (found == "texture") return inner.decode<std::shared_ptr<TextureValue>>("_0");
    if (found == "color") return inner.decode<std::shared_ptr<ColorValue>>("_0");
    if (found == "text") return inner.decode<std::shared_ptr<TextValue>>("_0");
    return inner.decode<std::shared_ptr<Point2DValue>>("_0");
}

void ParameterValue::encode(Encoder& encoder) const {
    KeyedEncodingContainer container = encoder.container();
    KeyedEncodingContainer inner = container.nestedContainer(caseName());
    std::visit(
        [&](const auto& held) {
            if (held) inner.encode("_0", *held);
        },
        storage_);
}

}  // namespace quillora
