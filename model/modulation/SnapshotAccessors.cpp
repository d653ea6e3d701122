#include "model/modulation/SnapshotAccessors.h"

#include <charconv>

#include "model/values/BoolValue.h"
#include "model/values/SelectValue.h"
#include "platform/uuid/UUID.h"

namespace quillora {

std::optional<int64_t> SnapshotAccessors::parseInteger(std::string_view text) {
    if (text.empty()) return std::nullopt;
    bool negative = false;
    if (text.front() == '+' || text.front() == '-') {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty()) return std::nullopt;
    for (char c : text)
        if (c < '0' || c > '9') return std::nullopt;
    // Parse the magnitude as unsigned so that the most negative value fits.
    uint64_t magnitude = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), magnitude);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    if (negative) {
        if (magnitude > static_cast<uint64_t>(INT64_MAX) + 1) return std::nullopt;
        return magnitude == static_cast<uint64_t>(INT64_MAX) + 1 ? INT64_MIN : -static_cast<int64_t>(magnitude);
    }
    if (magnitude > static_cast<uint64_t>(INT64_MAX)) return std::nullopt;
    return static_cast<int64_t>(magnitude);
}

std::optional<bool> SnapshotAccessors::parseBoolean(std::string_view text) {
    if (text == "true") return true;
    if (text == "false") return false;
    return std::nullopt;
}

std::string SnapshotAccessors::prefixedKey(const UUID& id, std::string_view suffix) {
    return id.uuidString() + "." + std::string(suffix);
}

SnapshotToggle SnapshotAccessors::boolValueToggle(std::string key, const std::shared_ptr<BoolValue>& value) {
    return toggle<BoolValue>(
        std::move(key), value, [](BoolValue& target) { return target.isOn(); },
        [](BoolValue& target, bool on) { target.setIsOn(on); });
}

SnapshotChoice SnapshotAccessors::selectionChoice(std::string key, const std::shared_ptr<SelectValue>& value) {
    return integerChoice<SelectValue>(
        std::move(key), value, [](SelectValue& target) { return target.selected(); },
        [](SelectValue& target, int64_t index) {
            if (index >= 0 && index < static_cast<int64_t>(target.options().size())) target.setSelected(index);
        });
}

}  // namespace quillora
