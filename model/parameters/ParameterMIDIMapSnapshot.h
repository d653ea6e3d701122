#pragma once

#include <cstdint>
#include <optional>

#include "model/modulation/ADSRPreset.h"
#include "model/sources/MIDIEncoderMode.h"
#include "model/sources/MIDINoteMode.h"
#include "platform/uuid/UUID.h"

namespace quillora {

// A copy of one parameter's MIDI assignment, carried by a mapping copy; memory only.
struct ParameterMIDIMapSnapshot {
    std::optional<uint8_t> controller;
    std::optional<uint8_t> channel;
    MIDIEncoderMode encoderMode = MIDIEncoderMode::absolute;
    std::optional<uint8_t> noteNumber;
    std::optional<uint8_t> noteChannel;
    MIDINoteMode noteMode = MIDINoteMode::gate;
    bool velocityEnabled = false;
    bool keytrackerEnabled = false;
    std::optional<uint8_t> programNumber;
    std::optional<uint8_t> pcChannel;
    std::optional<ADSRPreset> adsrPreset;
    std::optional<UUID> globalADSRId;
};

}  // namespace quillora
