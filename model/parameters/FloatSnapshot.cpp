#include "model/parameters/FloatSnapshot.h"

#include "model/modulation/LFOSlave.h"
#include "model/modulation/LaserLFO.h"
#include "model/modulation/LoopRecorder.h"
#include "model/modulation/Sequencer.h"
#include "model/values/FloatValue.h"
#include "platform/coding/Codable.h"

namespace quillora {

FloatSnapshot FloatSnapshot::capture(FloatValue& value) {
    return FloatSnapshot{value.displayedValue(),
                         MinMaxSnapshot::capture(*value.scale()),
                         value.map(),
                         value.lfo(),
                         value.sequencer(),
                         value.laserLFO(),
                         value.loopRecorder(),
                         value.quilloraListenerChannel()};
}

void FloatSnapshot::apply(FloatValue& value) const {
    value.setInputValue(inputValue);
    scale.apply(*value.scale());
    value.setMap(map);
    value.setLfo(lfo);
    value.setSequencer(sequencer);
    value.setLaserLFO(laserLFO);
    value.setLoopRecorder(loopRecorder);
    value.setQuilloraListenerChannel(quilloraListenerChannel);
}

FloatSnapshot FloatSnapshot::decode(const Decoder& decoder) {
    KeyedDecodingContainer container = decoder.container();
    FloatSnapshot snapshot;
    snapshot.inputValue = container.decode<float>("inputValue");
    snapshot.scale = container.decode<MinMaxSnapshot>("scale");
    snapshot.map = container.decodeIfPresent<ParameterSourceData>("map");
    snapshot.lfo = container.decodeIfPresent<std::shared_ptr<LFOSlave>>("lfo").value_or(nullptr);
    snapshot.sequencer = container.decodeIfPresent<std::shared_ptr<Sequencer>>("sequencer").value_or(nullptr);
    snapshot.laserLFO = container.decodeIfPresent<std::shared_ptr<LaserLFO>>("laserLFO").value_or(nullptr);
    snapshot.loopRecorder = container.decodeIfPresent<std::shared_ptr<LoopRecorder>>("loopRecorder").value_or(nullptr);
    snapshot.quilloraListenerChannel = container.decode<int64_t>("quilloraListenerChannel");
    return snapshot;
}

void FloatSnapshot::encode(Encoder& encoder) const {
    KeyedEncodingContainer container = encoder.container();
    container.encode("inputValue", inputValue);
    container.encode("scale", scale);
    container.encodeIfPresent("map", map);
    if (lfo) container.encode("lfo", *lfo);
    if (sequencer) container.encode("sequencer", *sequencer);
    if (laserLFO) container.encode("laserLFO", *laserLFO);
    if (loopRecorder) container.encode("loopRecorder", *loopRecorder);
    container.encode("quilloraListenerChannel", quilloraListenerChannel);
}

}  // namespace quillora
