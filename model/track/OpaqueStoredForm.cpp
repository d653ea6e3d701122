#include "model/track/OpaqueStoredForm.h"

#include <nlohmann/json.hpp>

#include "platform/coding/Codable.h"

namespace quillora {
namespace {

void refresh(nlohmann::json& value, std::map<UUID, UUID>& replacements) {
    if (value.is_object()) {
        for (auto& [key, member] : value.items()) {
            if (key == "id" && member.is_string()) {
                if (auto old = UUID::fromString(member.get<std::string>())) {
                    auto [entry, added] = replacements.try_emplace(*old, UUID());
                    if (added) entry->second = UUID::random();
                    member = entry->second.uuidString();
                    continue;
                }
            }
            refresh(member, replacements);
        }
    } else if (value.is_array()) {
        for (auto& element : value) refresh(element, replacements);
    }
}

void rewrite(nlohmann::json& value, const std::map<std::string, std::string>& texts) {
    if (value.is_string()) {
        auto old = UUID::fromString(value.get<std::string>());
        if (!old) return;
        auto found = texts.find(old->uuidString());
        if (found != texts.end()) value = found->second;
    } else if (value.is_structured()) {
        for (auto& element : value) rewrite(element, texts);
    }
}

}  // namespace

OpaqueStoredForm::OpaqueStoredForm() : value_(std::make_shared<const nlohmann::json>(nlohmann::json::object())) {}

OpaqueStoredForm::OpaqueStoredForm(const nlohmann::json& value) : value_(std::make_shared<const nlohmann::json>(value)) {}

bool OpaqueStoredForm::isObject() const { return value_->is_object(); }

std::set<std::string> OpaqueStoredForm::keys() const {
    std::set<std::string> result;
    if (value_->is_object())
        for (auto& [key, member] : value_->items()) result.insert(key);
    return result;
}

std::optional<UUID> OpaqueStoredForm::identifier() const {
    if (!value_->is_object()) return std::nullopt;
    auto found = value_->find("id");
    if (found == value_->end() || !found->is_string()) return std::nullopt;
    return UUID::fromString(found->get<std::string>());
}

void OpaqueStoredForm::setIdentifier(const UUID& id) {
    nlohmann::json& value = mutableJSON();
    if (value.is_object()) value["id"] = id.uuidString();
}

void OpaqueStoredForm::refreshIdentifiers(std::map<UUID, UUID>& replacements) { refresh(mutableJSON(), replacements); }

void OpaqueStoredForm::rewriteReferences(const std::map<UUID, UUID>& replacements) {
    if (replacements.empty()) return;
    std::map<std::string, std::string> texts;
    for (auto& [old, replacement] : replacements) texts.emplace(old.uuidString(), replacement.uuidString());
    rewrite(mutableJSON(), texts);
}

void OpaqueStoredForm::edit(const std::function<void(nlohmann::json&)>& change) { change(mutableJSON()); }

nlohmann::json& OpaqueStoredForm::mutableJSON() {
    // Copies share the stored value until one of them changes it.
    auto copy = std::make_shared<nlohmann::json>(*value_);
    nlohmann::json& result = *copy;
    value_ = std::move(copy);
    return result;
}

OpaqueStoredForm OpaqueStoredForm::decode(const Decoder& decoder) { return OpaqueStoredForm(decoder.json()); }

void OpaqueStoredForm::encode(Encoder& encoder) const { Coding<nlohmann::json>::encode(encoder, *value_); }

bool operator==(const OpaqueStoredForm& a, const OpaqueStoredForm& b) { return *a.value_ == *b.value_; }

std::optional<OpaqueStoredForm> OpaqueStoredForm::decodeObjectLeniently(const KeyedDecodingContainer& container,
                                                                        std::string_view key) {
    auto stored = container.decodeLeniently<OpaqueStoredForm>(key);
    if (stored && !stored->isObject()) return std::nullopt;
    return stored;
}

std::shared_ptr<OpaqueStoredForm> OpaqueStoredForm::decodeSharedObjectLeniently(
    const KeyedDecodingContainer& container, std::string_view key) {
    auto stored = decodeObjectLeniently(container, key);
    return stored ? std::make_shared<OpaqueStoredForm>(std::move(*stored)) : nullptr;
}

}  // namespace quillora
