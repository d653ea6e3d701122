#include "model/modulation/RadialMenuAction.h"

namespace quillora {

std::string_view rawValue(RadialMenuAction action) {
    switch (action) {
        case RadialMenuAction::copyMapping: return "copyMapping";
        case RadialMenuAction::pasteMapping: return "pasteMapping";
        case RadialMenuAction::clearMapping: return "clearMapping";
        case RadialMenuAction::previousMapping: return "previousMapping";
    }
    return "copyMapping";
}

std::optional<RadialMenuAction> radialMenuActionFromRawValue(std::string_view text) {
    for (RadialMenuAction action : allRadialMenuActions)
        if (rawValue(action) == text) return action;
    return std::nullopt;
}

std::string_view label(RadialMenuAction action) {
    switch (action) {
        case RadialMenuAction::copyMapping: return "Copy";
        case RadialMenuAction::pasteMapping: return "Paste";
        case RadialMenuAction::clearMapping: return "Clear";
        case RadialMenuAction::previousMapping: return "Prev";
    }
    return "Copy";
}

}  // namespace quillora
