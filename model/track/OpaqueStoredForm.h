#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "platform/coding/CodingFwd.h"
#include "platform/uuid/UUID.h"

namespace quillora {

// The stored form of a part whose model is not loaded in this build (a renderer kind, a 3-D
// object, a generator): kept as read and written back unchanged, so that a project passes
// through without losing what it holds. Only identifiers are touched, by the copies that need
// fresh ones, and plain stored switches, by snapshot recall.
class OpaqueStoredForm {
public:
    // An empty object.
    OpaqueStoredForm();
    explicit OpaqueStoredForm(const nlohmann::json& value);

    const nlohmann::json& json() const { return *value_; }
    bool isObject() const;
    // The names of the keys of a stored object, empty for anything else.
    std::set<std::string> keys() const;

    // The UUID under "id", when there is one.
    std::optional<UUID> identifier() const;
    void setIdentifier(const UUID& id);

    // Every UUID text stored under a key "id", at any depth, is replaced by a fresh one; the
    // same old identifier always gets the same new one (the map collects them).
    void refreshIdentifiers(std::map<UUID, UUID>& replacements);
    // Every string anywhere that is the text of an identifier of the map becomes the new text.
    void rewriteReferences(const std::map<UUID, UUID>& replacements);

    // Changes the stored value in place; copies made before keep theirs.
    void edit(const std::function<void(nlohmann::json&)>& change);

    // A stored part under the key that is present, readable and an object; none otherwise.
    static std::optional<OpaqueStoredForm> decodeObjectLeniently(const KeyedDecodingContainer& container,
                                                                 std::string_view key);
    // The same, shared; null when there is none.
    static std::shared_ptr<OpaqueStoredForm> decodeSharedObjectLeniently(const KeyedDecodingContainer& container,
                                                                         std::string_view key);

    static OpaqueStoredForm decode(const Decoder& decoder);
    void encode(Encoder& encoder) const;

    friend bool operator==(const OpaqueStoredForm& a, const OpaqueStoredForm& b);

private:
    nlohmann::json& mutableJSON();

    std::shared_ptr<const nlohmann::json> value_;
};

}  // namespace quillora
