#include "model/sources/ZIDDeckField.h"

namespace quillora {

std::optional<ZIDDeckField> zidDeckFieldFromRawValue(int64_t rawValue) {
    if (rawValue < 0 || rawValue > 9) return std::nullopt;
    return static_cast<ZIDDeckField>(rawValue);
}

std::string_view shortLabel(ZIDDeckField field) {
    static constexpr std::string_view labels[] = {"POS",   "BPM",   "LOW",  "MID", "HIGH",
                                                  "PITCH", "FADER", "BEAT", "BAR", "PLAY"};
    return labels[static_cast<size_t>(field)];
}

std::string_view zidDeckLetter(int64_t deck) {
    static constexpr std::string_view letters[] = {"A", "B", "C", "D"};
    if (deck < 0 || deck > 3) return "?";
    return letters[deck];
}

}  // namespace quillora
