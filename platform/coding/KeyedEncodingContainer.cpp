#include "platform/coding/KeyedEncodingContainer.h"

#include "platform/coding/CodingSession.h"
#include "platform/coding/UnkeyedEncodingContainer.h"

namespace quillora {
namespace {
// The stored entry for the key, reset to null; map entries never move, so the key text and
// the value stay where they are while the object grows.
// A handle whose object was replaced by a later write to the same key takes it back as an object.
nlohmann::json::object_t& objectOf(nlohmann::json& object) {
    if (!object.is_object()) object = nlohmann::json::object();
    return object.get_ref<nlohmann::json::object_t&>();
}

nlohmann::json::object_t::iterator resetEntry(nlohmann::json& object, std::string_view key) {
    auto& map = objectOf(object);
    auto position = map.lower_bound(key);  // one walk of the tree for both outcomes
    if (position != map.end() && position->first == key) {
        position->second = nullptr;
        return position;
    }
    return map.emplace_hint(position, std::string(key), nullptr);
}
}  // namespace

Encoder KeyedEncodingContainer::encoderForKey(std::string_view key) {
    auto entry = resetEntry(*object_, key);
    return Encoder(&entry->second, path_, detail::CodingKeyRef::forText(entry->first));
}

void KeyedEncodingContainer::encodeThenStore(std::string_view key,
                                             const std::function<void(Encoder&)>& encode) {
    // The key text must outlive the encoder's path, which points at it.
    const std::string keyText(key);
    nlohmann::json value;
    Encoder encoder(&value, path_, detail::CodingKeyRef::forText(keyText));
    encode(encoder);
    resetEntry(*object_, key)->second = std::move(value);
}

void KeyedEncodingContainer::encodeNil(std::string_view key) { resetEntry(*object_, key); }

KeyedEncodingContainer KeyedEncodingContainer::nestedContainer(std::string_view key) {
    auto& map = objectOf(*object_);
    auto found = map.find(key);
    if (found == map.end()) found = map.emplace(std::string(key), nlohmann::json::object()).first;
    if (!found->second.is_object()) found->second = nlohmann::json::object();
    return KeyedEncodingContainer(&found->second, detail::extendPath(path_, AnyCodingKey(key)));
}

UnkeyedEncodingContainer KeyedEncodingContainer::nestedUnkeyedContainer(std::string_view key) {
    auto& map = objectOf(*object_);
    auto found = map.find(key);
    if (found == map.end()) found = map.emplace(std::string(key), nlohmann::json::array()).first;
    if (!found->second.is_array()) found->second = nlohmann::json::array();
    return UnkeyedEncodingContainer(&found->second, detail::extendPath(path_, AnyCodingKey(key)));
}

Encoder KeyedEncodingContainer::superEncoder() { return superEncoder("super"); }

Encoder KeyedEncodingContainer::superEncoder(std::string_view key) { return encoderForKey(key); }

CodingPath KeyedEncodingContainer::codingPath() const { return detail::materializePath(path_); }

const CodingUserInfo& KeyedEncodingContainer::userInfo() const { return detail::userInfoOf(path_); }

}  // namespace quillora
