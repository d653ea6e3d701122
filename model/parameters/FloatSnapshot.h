#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "model/parameters/MinMaxSnapshot.h"
#include "model/parameters/ParameterSourceData.h"
#include "platform/coding/CodingFwd.h"

namespace quillora {

class FloatValue;
class LaserLFO;
class LFOSlave;
class LoopRecorder;
class Sequencer;

// A float value's state with its mapping, shaper settings and modulators. The modulators are
// the value's own objects, shared, not copied.
struct FloatSnapshot {
    float inputValue = 0;
    MinMaxSnapshot scale;
    std::optional<ParameterSourceData> map;
    std::shared_ptr<LFOSlave> lfo;
    std::shared_ptr<Sequencer> sequencer;
    std::shared_ptr<LaserLFO> laserLFO;
    std::shared_ptr<LoopRecorder> loopRecorder;
    int64_t quilloraListenerChannel = 0;

    // The displayed value (what the view shows while a mapping with displayValue drives it).
    static FloatSnapshot capture(FloatValue& value);
    // Value, shaper, mapping, then the modulators, which replace any the mapping created.
    void apply(FloatValue& value) const;

    // "map" and the four modulators are optional; every other key is required.
    static FloatSnapshot decode(const Decoder& decoder);
    void encode(Encoder& encoder) const;
};

}  // namespace quillora
