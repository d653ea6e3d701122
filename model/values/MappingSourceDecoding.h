#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "model/parameters/ParameterSourceData.h"

namespace quillora {

class KeyedDecodingContainer;

// The one tolerant reader of a stored mapping, shared by the float, bool and select values:
// the current record, else the older form that stored the kind alone, else no mapping. Never
// fails.
std::optional<ParameterSourceData> decodeMappingSource(const KeyedDecodingContainer& container, std::string_view key);

// A mapping built from a kind of the older stored forms: mod1…mod3 become chain macros 0…2,
// color the first global macro, quilloraListener an OSC mapping on the extension channel's
// address, global1…global8 global macros 0…7; other kinds keep the channel. Default names;
// the value shown live only for MIDI.
ParameterSourceData legacyMappingFromKind(ParameterSource kind, int64_t channel);

}  // namespace quillora
