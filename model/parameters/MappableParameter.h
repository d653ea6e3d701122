#pragma once

#include <memory>
#include <optional>

#include "model/parameters/ParameterSourceData.h"
#include "platform/observe/ObservableObject.h"
#include "platform/uuid/UUID.h"

namespace quillora {

class LaserLFO;
class LFOSlave;
class LoopRecorder;
class MinMaxValue;
class Sequencer;

// How mapping code reaches a float, bool or select value: its mapping and modulators. Setting
// one runs the value's own reaction (render copies, modulators created for the kind). Main
// thread.
class MappableParameter : public ObservableObject {
public:
    virtual const UUID& id() const = 0;

    virtual const std::optional<ParameterSourceData>& map() const = 0;
    virtual void setMap(std::optional<ParameterSourceData> map) = 0;
    virtual const std::shared_ptr<LFOSlave>& lfo() const = 0;
    virtual void setLfo(std::shared_ptr<LFOSlave> lfo) = 0;
    virtual const std::shared_ptr<Sequencer>& sequencer() const = 0;
    virtual void setSequencer(std::shared_ptr<Sequencer> sequencer) = 0;
    virtual const std::shared_ptr<LaserLFO>& laserLFO() const = 0;
    virtual void setLaserLFO(std::shared_ptr<LaserLFO> laserLFO) = 0;
    virtual const std::shared_ptr<LoopRecorder>& loopRecorder() const = 0;
    virtual void setLoopRecorder(std::shared_ptr<LoopRecorder> loopRecorder) = 0;

    virtual bool isLaserHSVParameter() const = 0;
    virtual const std::shared_ptr<MinMaxValue>& scale() const = 0;
};

}  // namespace quillora
