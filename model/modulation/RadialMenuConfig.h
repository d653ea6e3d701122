#pragma once

#include <cstddef>
#include <vector>

#include "model/modulation/RadialMenuSlotContent.h"
#include "platform/coding/CodingFwd.h"

namespace quillora {

class UserDefaults;

// The Quick Map wheel: eight slots clockwise from the top, kept as one JSON value in the user
// defaults across projects. Every operation loads it afresh and saves it whole. Main thread.
struct RadialMenuConfig {
    static constexpr const char* userDefaultsKey = "parameterMapRadialMenuConfig_v1";
    static constexpr size_t slotCount = 8;

    std::vector<RadialMenuSlotContent> slots;

    // Pads with empty slots to eight and keeps the first eight.
    explicit RadialMenuConfig(std::vector<RadialMenuSlotContent> slots);

    // Two LFOs, audio, MIDI, the pointer's vertical position, then Copy, Paste, Clear.
    static const RadialMenuConfig& defaultConfig();

    // The stored slots, or the default configuration's when nothing readable is stored.
    static std::vector<RadialMenuSlotContent> load();
    static std::vector<RadialMenuSlotContent> load(UserDefaults& defaults);
    static void save(const std::vector<RadialMenuSlotContent>& slots);
    static void save(const std::vector<RadialMenuSlotContent>& slots, UserDefaults& defaults);
    // Replaces one slot of the stored configuration; an index above 7 is ignored.
    static void setSlot(const RadialMenuSlotContent& content, int index);
    static void setSlot(const RadialMenuSlotContent& content, int index, UserDefaults& defaults);

    friend bool operator==(const RadialMenuConfig&, const RadialMenuConfig&) = default;

    // One key, "slots".
    static RadialMenuConfig decode(const Decoder& decoder);
    void encode(Encoder& encoder) const;
};

}  // namespace quillora
