#include "platform/coding/KeyedDecodingContainer.h"

#include "platform/coding/CodingErrors.h"
#include "platform/coding/CodingSession.h"
#include "platform/coding/UnkeyedDecodingContainer.h"

namespace quillora {
namespace {
const nlohmann::json& nullValue() {
    static const nlohmann::json value;
    return value;
}

std::string keyDescription(std::string_view key) {
    return AnyCodingKey(key).debugDescription() + " (\"" + std::string(key) + "\")";
}
}  // namespace

const nlohmann::json* KeyedDecodingContainer::find(std::string_view key) const {
    const auto& object = object_->get_ref<const nlohmann::json::object_t&>();
    auto found = object.find(key);
    return found == object.end() ? nullptr : &found->second;
}

bool KeyedDecodingContainer::valueIsNull(const nlohmann::json& value) { return value.is_null(); }

bool KeyedDecodingContainer::contains(std::string_view key) const { return find(key) != nullptr; }

std::vector<std::string> KeyedDecodingContainer::allKeys() const {
    std::vector<std::string> keys;
    keys.reserve(object_->size());
    for (const auto& entry : object_->get_ref<const nlohmann::json::object_t&>()) keys.push_back(entry.first);
    return keys;
}

DecodingError KeyedDecodingContainer::keyNotFoundError(std::string_view key, const std::string& description) const {
    return DecodingError::keyNotFound(AnyCodingKey(key), {codingPath(), description, nullptr});
}

Decoder KeyedDecodingContainer::decoderForKey(std::string_view key) const {
    const auto& object = object_->get_ref<const nlohmann::json::object_t&>();
    auto found = object.find(key);
    if (found == object.end())
        throw keyNotFoundError(key, "No value associated with key " + keyDescription(key) + ".");
    return Decoder(&found->second, path_, detail::CodingKeyRef::forText(found->first));
}

bool KeyedDecodingContainer::decodeNil(std::string_view key) const {
    const nlohmann::json* value = find(key);
    if (!value) throw keyNotFoundError(key, "No value associated with key " + keyDescription(key) + ".");
    return value->is_null();
}

KeyedDecodingContainer KeyedDecodingContainer::nestedContainer(std::string_view key) const {
    const nlohmann::json* value = find(key);
    if (!value)
        throw keyNotFoundError(key,
                               "Cannot get nested keyed container -- no value found for key " + keyDescription(key));
    if (!value->is_object())
        throw detail::typeMismatchError("Dictionary<String, Any>", detail::materializePath(path_, detail::CodingKeyRef::forText(key)), *value);
    return KeyedDecodingContainer(value, detail::extendPath(path_, AnyCodingKey(key)));
}

UnkeyedDecodingContainer KeyedDecodingContainer::nestedUnkeyedContainer(std::string_view key) const {
    const nlohmann::json* value = find(key);
    if (!value)
        throw keyNotFoundError(
            key, "Cannot get UnkeyedDecodingContainer -- no value found for key " + keyDescription(key));
    if (!value->is_array())
        throw detail::typeMismatchError("Array<Any>", detail::materializePath(path_, detail::CodingKeyRef::forText(key)), *value);
    return UnkeyedDecodingContainer(value, detail::extendPath(path_, AnyCodingKey(key)));
}

Decoder KeyedDecodingContainer::superDecoder() const { return superDecoder("super"); }

Decoder KeyedDecodingContainer::superDecoder(std::string_view key) const {
    const auto& object = object_->get_ref<const nlohmann::json::object_t&>();
    auto found = object.find(key);
    if (found != object.end()) return Decoder(&found->second, path_, detail::CodingKeyRef::forText(found->first));
    // The key is not stored, so the path must own its text.
    return Decoder(&nullValue(), detail::extendPath(path_, AnyCodingKey(key)), detail::CodingKeyRef::none());
}

CodingPath KeyedDecodingContainer::codingPath() const { return detail::materializePath(path_); }

const CodingUserInfo& KeyedDecodingContainer::userInfo() const { return detail::userInfoOf(path_); }

}  // namespace quillora
