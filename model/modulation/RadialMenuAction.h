#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace quillora {

// The mapping actions a Quick Map wheel slot can hold; stored by their raw texts.
enum class RadialMenuAction : uint8_t { copyMapping, pasteMapping, clearMapping, previousMapping };

inline constexpr RadialMenuAction allRadialMenuActions[] = {
    RadialMenuAction::copyMapping, RadialMenuAction::pasteMapping, RadialMenuAction::clearMapping,
    RadialMenuAction::previousMapping};

// "copyMapping", "pasteMapping", "clearMapping", "previousMapping".
std::string_view rawValue(RadialMenuAction action);
std::optional<RadialMenuAction> radialMenuActionFromRawValue(std::string_view rawValue);
// "Copy", "Paste", "Clear", "Prev".
std::string_view label(RadialMenuAction action);

}  // namespace quillora
