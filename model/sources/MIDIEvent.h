#pragma once

#include <cstddef>
#include <cstdint>

namespace quillora {

// One received MIDI 1.0 message as the dispatch sees it. Only the channel-voice kinds that
// drive mappings are told apart; everything else is `other` and ignored.
struct MIDIEvent {
    enum class Kind : uint8_t { noteOn, noteOff, controlChange, programChange, pitchBend, other };

    Kind kind = Kind::other;
    uint8_t channel = 0;  // 0..15
    uint8_t number = 0;   // note, controller or program, 0..127
    uint16_t value = 0;   // velocity or controller value 0..127, pitch bend 0..16383

    // Reads one message from the wire; a short or unknown message gives `other`. Data bytes
    // keep their low seven bits, so every value stays in its range.
    static MIDIEvent fromBytes(const uint8_t* bytes, size_t count) {
        MIDIEvent event;
        if (!bytes || count == 0 || bytes[0] < 0x80 || bytes[0] >= 0xF0) return event;
        const uint8_t status = bytes[0] & 0xF0;
        event.channel = bytes[0] & 0x0F;
        const size_t needed = (status == 0xC0 || status == 0xD0) ? 2 : 3;
        if (count < needed) return event;
        const uint8_t first = bytes[1] & 0x7F;
        const uint8_t second = needed == 3 ? bytes[2] & 0x7F : 0;
        switch (status) {
            case 0x80: event.kind = Kind::noteOff; break;
            case 0x90: event.kind = Kind::noteOn; break;
            case 0xB0: event.kind = Kind::controlChange; break;
            case 0xC0: event.kind = Kind::programChange; break;
            case 0xE0:
                event.kind = Kind::pitchBend;
                event.value = static_cast<uint16_t>(first | (second << 7));
                return event;
            default: return event;
        }
        event.number = first;
        event.value = second;
        return event;
    }
};

}  // namespace quillora
