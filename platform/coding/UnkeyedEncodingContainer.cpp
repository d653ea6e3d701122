#include "platform/coding/UnkeyedEncodingContainer.h"

#include "platform/coding/CodingSession.h"
#include "platform/coding/KeyedEncodingContainer.h"

namespace quillora {
namespace {
// A handle whose array was replaced by a later write to the same slot takes it back as an array.
nlohmann::json::array_t& arrayOf(nlohmann::json& array) {
    if (!array.is_array()) array = nlohmann::json::array();
    return array.get_ref<nlohmann::json::array_t&>();
}
}  // namespace

Encoder UnkeyedEncodingContainer::appendElement() {
    auto& array = arrayOf(*array_);
    auto index = static_cast<int64_t>(array.size());
    array.emplace_back(nullptr);
    return Encoder(&array.back(), path_, detail::CodingKeyRef::forIndex(index));
}

Encoder UnkeyedEncodingContainer::appendBoxedElement() {
    detail::CodingSession& session = detail::sessionOf(path_);
    auto& array = arrayOf(*array_);
    auto index = static_cast<int64_t>(array.size());
    array.push_back(detail::makeBoxPlaceholder(session, session.boxes.size()));
    nlohmann::json& box = session.boxes.emplace_back(nullptr);  // deque: never moves
    // The box's path must own its key: the element has no stored key text to point at.
    return Encoder(&box, detail::extendPath(path_, AnyCodingKey(index)), detail::CodingKeyRef::none());
}

void UnkeyedEncodingContainer::encodeNil() { arrayOf(*array_).emplace_back(nullptr); }

KeyedEncodingContainer UnkeyedEncodingContainer::nestedContainer() { return appendBoxedElement().container(); }

UnkeyedEncodingContainer UnkeyedEncodingContainer::nestedUnkeyedContainer() {
    return appendBoxedElement().unkeyedContainer();
}

Encoder UnkeyedEncodingContainer::superEncoder() { return appendBoxedElement(); }

size_t UnkeyedEncodingContainer::count() const { return array_->is_array() ? array_->size() : 0; }

void UnkeyedEncodingContainer::reserve(size_t count) {
    arrayOf(*array_).reserve(count);
}

CodingPath UnkeyedEncodingContainer::codingPath() const { return detail::materializePath(path_); }

const CodingUserInfo& UnkeyedEncodingContainer::userInfo() const { return detail::userInfoOf(path_); }

}  // namespace quillora
