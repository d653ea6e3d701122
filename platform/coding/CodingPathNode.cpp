#include "platform/coding/CodingPathNode.h"

#include <algorithm>
#include <cstring>

#include "platform/coding/CodingSession.h"

namespace quillora::detail {

PathPointer makeRootPath(CodingUserInfo userInfo, bool forEncoding) {
    auto session = std::make_shared<CodingSession>();
    session->userInfo = std::move(userInfo);
    if (forEncoding) session->root = nullptr;
    auto node = std::make_shared<CodingPathNode>();
    node->session = session.get();
    node->ownedSession = std::move(session);
    return node;
}

PathPointer extendPath(const PathPointer& parent, const CodingKeyRef& key) {
    switch (key.kind) {
        case CodingKeyRef::Kind::none: return parent;
        case CodingKeyRef::Kind::text: return extendPath(parent, AnyCodingKey(key.text));
        case CodingKeyRef::Kind::index: return extendPath(parent, AnyCodingKey(key.index));
    }
    return parent;
}

PathPointer extendPath(const PathPointer& parent, AnyCodingKey key) {
    auto node = std::make_shared<CodingPathNode>();
    node->parent = parent;
    node->key.emplace(std::move(key));
    node->session = parent->session;
    return node;
}

CodingPath materializePath(const PathPointer& parent, const CodingKeyRef& key) {
    CodingPath path;
    for (const CodingPathNode* node = parent.get(); node; node = node->parent.get())
        if (node->key) path.push_back(*node->key);
    std::reverse(path.begin(), path.end());
    if (key.kind == CodingKeyRef::Kind::text) path.emplace_back(key.text);
    if (key.kind == CodingKeyRef::Kind::index) path.emplace_back(key.index);
    return path;
}

CodingSession& sessionOf(const PathPointer& path) { return *path->session; }

const CodingUserInfo& userInfoOf(const PathPointer& path) { return path->session->userInfo; }

namespace {
constexpr size_t placeholderTagSize = sizeof(const CodingSession*);

bool isPlaceholderOf(const CodingSession& session, const nlohmann::json& value) {
    if (!value.is_binary()) return false;
    const auto& binary = value.get_binary();
    if (binary.size() != placeholderTagSize || !binary.has_subtype()) return false;
    const CodingSession* tag = nullptr;
    std::memcpy(&tag, binary.data(), placeholderTagSize);
    return tag == &session;
}
}  // namespace

nlohmann::json makeBoxPlaceholder(const CodingSession& session, size_t index) {
    // Tagged with the session's address so that a binary value passed through by a caller
    // can never be mistaken for a placeholder.
    std::vector<uint8_t> tag(placeholderTagSize);
    const CodingSession* address = &session;
    std::memcpy(tag.data(), &address, placeholderTagSize);
    return nlohmann::json::binary(std::move(tag), static_cast<uint64_t>(index));
}

void spliceBoxes(CodingSession& session, nlohmann::json& value) {
    if (session.boxes.empty()) return;
    // Iterative, so that deep values cannot exhaust the stack.
    std::vector<nlohmann::json*> pending{&value};
    while (!pending.empty()) {
        nlohmann::json* current = pending.back();
        pending.pop_back();
        while (isPlaceholderOf(session, *current)) {
            size_t index = static_cast<size_t>(current->get_binary().subtype());
            if (index >= session.boxes.size()) break;
            *current = std::move(session.boxes[index]);
        }
        if (current->is_object() || current->is_array())
            for (auto& child : *current) pending.push_back(&child);
    }
}

}  // namespace quillora::detail
