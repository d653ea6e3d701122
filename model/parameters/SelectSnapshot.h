#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "model/parameters/MinMaxSnapshot.h"
#include "model/parameters/ParameterSourceData.h"
#include "platform/coding/CodingFwd.h"

namespace quillora {

class LaserLFO;
class LFOSlave;
class LoopRecorder;
class SelectValue;
class Sequencer;

// A choice's selected index with its mapping, shaper settings and modulators (shared objects).
struct SelectSnapshot {
    int64_t selected = 0;
    MinMaxSnapshot scale;
    std::optional<ParameterSourceData> map;
    std::shared_ptr<LFOSlave> lfo;
    std::shared_ptr<Sequencer> sequencer;
    std::shared_ptr<LaserLFO> laserLFO;
    std::shared_ptr<LoopRecorder> loopRecorder;

    static SelectSnapshot capture(SelectValue& value);
    void apply(SelectValue& value) const;

    static SelectSnapshot decode(const Decoder& decoder);
    void encode(Encoder& encoder) const;
};

}  // namespace quillora
