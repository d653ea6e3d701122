#pragma once

#include "model/modulation/LFOSlave.h"
#include "model/modulation/LaserLFO.h"
#include "model/modulation/LoopRecorder.h"
#include "model/modulation/MinMaxValue.h"
#include "model/modulation/Sequencer.h"
#include "platform/coding/Codable.h"

namespace quillora {

// What the float, bool and select snapshots have in common: the shaper settings, the mapping
// and the modulators (shared objects), stored under "scale", "map", "lfo", "sequencer",
// "laserLFO" and "loopRecorder" in that order.
struct SnapshotModulators {
    template <class Snapshot, class Value>
    static void capture(Snapshot& snapshot, Value& value) {
        snapshot.scale = MinMaxSnapshot::capture(*value.scale());
        snapshot.map = value.map();
        snapshot.lfo = value.lfo();
        snapshot.sequencer = value.sequencer();
        snapshot.laserLFO = value.laserLFO();
        snapshot.loopRecorder = value.loopRecorder();
    }

    template <class Snapshot, class Value>
    static void apply(const Snapshot& snapshot, Value& value) {
        snapshot.scale.apply(*value.scale());
        value.setMap(snapshot.map);
        value.setLfo(snapshot.lfo);
        value.setSequencer(snapshot.sequencer);
        value.setLaserLFO(snapshot.laserLFO);
        value.setLoopRecorder(snapshot.loopRecorder);
    }

    template <class Snapshot>
    static void decode(Snapshot& snapshot, const KeyedDecodingContainer& container) {
        snapshot.scale = container.decode<MinMaxSnapshot>("scale");
        snapshot.map = container.decodeIfPresent<ParameterSourceData>("map");
        snapshot.lfo = container.decodeIfPresent<std::shared_ptr<LFOSlave>>("lfo").value_or(nullptr);
        snapshot.sequencer = container.decodeIfPresent<std::shared_ptr<Sequencer>>("sequencer").value_or(nullptr);
        snapshot.laserLFO = container.decodeIfPresent<std::shared_ptr<LaserLFO>>("laserLFO").value_or(nullptr);
        snapshot.loopRecorder =
            container.decodeIfPresent<std::shared_ptr<LoopRecorder>>("loopRecorder").value_or(nullptr);
    }

    template <class Snapshot>
    static void encode(const Snapshot& snapshot, KeyedEncodingContainer& container) {
        container.encode("scale", snapshot.scale);
        container.encodeIfPresent("map", snapshot.map);
        if (snapshot.lfo) container.encode("lfo", *snapshot.lfo);
        if (snapshot.sequencer) container.encode("sequencer", *snapshot.sequencer);
        if (snapshot.laserLFO) container.encode("laserLFO", *snapshot.laserLFO);
        if (snapshot.loopRecorder) container.encode("loopRecorder", *snapshot.loopRecorder);
    }
};

}  // namespace quillora
