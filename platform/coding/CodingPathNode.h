#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/coding/AnyCodingKey.h"
#include "platform/coding/CodingFwd.h"

namespace quillora::detail {

struct CodingPathNode;
struct CodingSession;

// The last key of a decoder's or encoder's path, kept unmaterialised: most values are leaves
// that never need their path, so a node is only allocated when a container is opened on them
// or an error is raised.
struct CodingKeyRef {
    enum class Kind : uint8_t { none, text, index };

    Kind kind = Kind::none;
    // Points into storage that outlives the reference: a key stored in the JSON object.
    std::string_view text;
    int64_t index = 0;

    static CodingKeyRef none() { return {}; }
    static CodingKeyRef forText(std::string_view key) { return {Kind::text, key, 0}; }
    static CodingKeyRef forIndex(int64_t position) { return {Kind::index, {}, position}; }
};

using PathPointer = std::shared_ptr<const CodingPathNode>;

// One key of a coding path, linked to its parent; shared by every handle below it.
struct CodingPathNode {
    PathPointer parent;
    std::optional<AnyCodingKey> key;  // none for the root
    CodingSession* session = nullptr;
    std::shared_ptr<CodingSession> ownedSession;  // the root owns it
};

PathPointer makeRootPath(CodingUserInfo userInfo, bool forEncoding);
PathPointer extendPath(const PathPointer& parent, const CodingKeyRef& key);
PathPointer extendPath(const PathPointer& parent, AnyCodingKey key);
CodingPath materializePath(const PathPointer& parent, const CodingKeyRef& key = CodingKeyRef::none());
CodingSession& sessionOf(const PathPointer& path);
const CodingUserInfo& userInfoOf(const PathPointer& path);

}  // namespace quillora::detail
