#include "model/sources/ControlInputLabels.h"

#include <string_view>

namespace quillora {

std::string ControlInputLabels::artNetChannelLabel(int64_t channel) {
    if (channel < 0) channel = 0;
    return "U" + std::to_string(channel / 512) + " \u00B7 CH " + std::to_string(channel % 512 + 1);
}

std::string ControlInputLabels::djDeckChannelLabel(int64_t channel) {
    static constexpr std::string_view fieldNames[] = {"Position", "BPM",     "EQ Low",     "EQ Mid",    "EQ High",
                                                      "Pitch",    "Upfader", "Beat Phase", "Bar Phase", "Playing"};
    if (channel == 64) return "Crossfader";
    if (channel == 65) return "Active Deck";
    if (channel >= 66 && channel <= 79) return "ZID";
    int64_t field = channel < 0 ? 0 : channel % 16;
    if (field > 9) return "ZID";
    int64_t deck = channel < 0 ? 0 : channel / 16;
    std::string letter = deck >= 0 && deck <= 3 && channel < 80 ? std::string(1, static_cast<char>('A' + deck)) : "?";
    return "Deck " + letter + " \u00B7 " + std::string(fieldNames[field]);
}

}  // namespace quillora
