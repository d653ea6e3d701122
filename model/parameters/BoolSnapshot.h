#pragma once

#include <memory>
#include <optional>

#include "model/parameters/MinMaxSnapshot.h"
#include "model/parameters/ParameterSourceData.h"
#include "platform/coding/CodingFwd.h"

namespace quillora {

class BoolValue;
class LaserLFO;
class LFOSlave;
class LoopRecorder;
class Sequencer;

// A switch's state with its mapping, shaper settings, modulators (shared objects), threshold
// and momentary flag.
struct BoolSnapshot {
    bool isOn = false;
    MinMaxSnapshot scale;
    std::optional<ParameterSourceData> map;
    std::shared_ptr<LFOSlave> lfo;
    std::shared_ptr<Sequencer> sequencer;
    std::shared_ptr<LaserLFO> laserLFO;
    std::shared_ptr<LoopRecorder> loopRecorder;
    float threshold = 0.5f;
    bool isMomentary = false;

    static BoolSnapshot capture(BoolValue& value);
    void apply(BoolValue& value) const;

    static BoolSnapshot decode(const Decoder& decoder);
    void encode(Encoder& encoder) const;
};

}  // namespace quillora
