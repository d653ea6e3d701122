#include "platform/coding/Encoder.h"

#include "platform/coding/CodingSession.h"
#include "platform/coding/KeyedEncodingContainer.h"
#include "platform/coding/SingleValueEncodingContainer.h"
#include "platform/coding/UnkeyedEncodingContainer.h"

namespace quillora {

Encoder::Encoder(CodingUserInfo userInfo)
    : slot_(nullptr), parent_(detail::makeRootPath(std::move(userInfo), true)), key_() {
    slot_ = &detail::sessionOf(parent_).root;
}

KeyedEncodingContainer Encoder::container() {
    if (!slot_->is_object()) *slot_ = nlohmann::json::object();
    return KeyedEncodingContainer(slot_, detail::extendPath(parent_, key_));
}

UnkeyedEncodingContainer Encoder::unkeyedContainer() {
    if (!slot_->is_array()) *slot_ = nlohmann::json::array();
    return UnkeyedEncodingContainer(slot_, detail::extendPath(parent_, key_));
}

SingleValueEncodingContainer Encoder::singleValueContainer() { return SingleValueEncodingContainer(*this); }

CodingPath Encoder::codingPath() const { return detail::materializePath(parent_, key_); }

const CodingUserInfo& Encoder::userInfo() const { return detail::userInfoOf(parent_); }

nlohmann::json Encoder::takeValue() {
    detail::CodingSession& session = detail::sessionOf(parent_);
    detail::spliceBoxes(session, *slot_);
    return std::move(*slot_);
}

}  // namespace quillora
