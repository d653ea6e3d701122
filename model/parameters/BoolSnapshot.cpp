#include "model/parameters/BoolSnapshot.h"

#include "model/modulation/LFOSlave.h"
#include "model/modulation/LaserLFO.h"
#include "model/modulation/LoopRecorder.h"
#include "model/modulation/MinMaxValue.h"
#include "model/modulation/Sequencer.h"
#include "model/values/BoolValue.h"
#include "platform/coding/Codable.h"

namespace quillora {

BoolSnapshot BoolSnapshot::capture(BoolValue& value) {
    return BoolSnapshot{value.isOn(),         MinMaxSnapshot::capture(*value.scale()),
                        value.map(),          value.lfo(),
                        value.sequencer(),    value.laserLFO(),
                        value.loopRecorder(), value.threshold(),
                        value.isMomentary};
}

void BoolSnapshot::apply(BoolValue& value) const {
    value.setIsOn(isOn);
    scale.apply(*value.scale());
    value.setMap(map);
    value.setLfo(lfo);
    value.setSequencer(sequencer);
    value.setLaserLFO(laserLFO);
    value.setLoopRecorder(loopRecorder);
    value.setThreshold(threshold);
    value.isMomentary = isMomentary;
}

BoolSnapshot BoolSnapshot::decode(const Decoder& decoder) {
    KeyedDecodingContainer container = decoder.container();
    BoolSnapshot snapshot;
    snapshot.isOn = container.decode<bool>("isOn");
    snapshot.scale = container.decode<MinMaxSnapshot>("scale");
    snapshot.map = container.decodeIfPresent<ParameterSourceData>("map");
    snapshot.lfo = container.decodeIfPresent<std::shared_ptr<LFOSlave>>("lfo").value_or(nullptr);
    snapshot.sequencer = container.decodeIfPresent<std::shared_ptr<Sequencer>>("sequencer").value_or(nullptr);
    snapshot.laserLFO = container.decodeIfPresent<std::shared_ptr<LaserLFO>>("laserLFO").value_or(nullptr);
    snapshot.loopRecorder = container.decodeIfPresent<std::shared_ptr<LoopRecorder>>("loopRecorder").value_or(nullptr);
    snapshot.threshold = container.decode<float>("threshold");
    snapshot.isMomentary = container.decode<bool>("isMomentary");
    return snapshot;
}

void BoolSnapshot::encode(Encoder& encoder) const {
    KeyedEncodingContainer container = encoder.container();
    container.encode("isOn", isOn);
    container.encode("scale", scale);
    container.encodeIfPresent("map", map);
    if (lfo) container.encode("lfo", *lfo);
    if (sequencer) container.encode("sequencer", *sequencer);
    if (laserLFO) container.encode("laserLFO", *laserLFO);
    if (loopRecorder) container.encode("loopRecorder", *loopRecorder);
    container.encode("threshold", threshold);
    container.encode("isMomentary", isMomentary);
}

}  // namespace quillora
