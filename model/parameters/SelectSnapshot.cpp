#include "model/parameters/SelectSnapshot.h"

#include "model/modulation/LFOSlave.h"
#include "model/modulation/LaserLFO.h"
#include "model/modulation/LoopRecorder.h"
#include "model/modulation/MinMaxValue.h"
#include "model/modulation/Sequencer.h"
#include "model/values/SelectValue.h"
#include "platform/coding/Codable.h"

namespace quillora {

SelectSnapshot SelectSnapshot::capture(SelectValue& value) {
    return SelectSnapshot{value.selected(),    MinMaxSnapshot::capture(*value.scale()),
                          value.map(),         value.lfo(),
                          value.sequencer(),   value.laserLFO(),
                          value.loopRecorder()};
}

void SelectSnapshot::apply(SelectValue& value) const {
    value.setSelected(selected);
    scale.apply(*value.scale());
    value.setMap(map);
    value.setLfo(lfo);
    value.setSequencer(sequencer);
    value.setLaserLFO(laserLFO);
    value.setLoopRecorder(loopRecorder);
}

SelectSnapshot SelectSnapshot::decode(const Decoder& decoder) {
    KeyedDecodingContainer container = decoder.container();
    SelectSnapshot snapshot;
    snapshot.selected = container.decode<int64_t>("selected");
    snapshot.scale = container.decode<MinMaxSnapshot>("scale");
    snapshot.map = container.decodeIfPresent<ParameterSourceData>("map");
    snapshot.lfo = container.decodeIfPresent<std::shared_ptr<LFOSlave>>("lfo").value_or(nullptr);
    snapshot.sequencer = container.decodeIfPresent<std::shared_ptr<Sequencer>>("sequencer").value_or(nullptr);
    snapshot.laserLFO = container.decodeIfPresent<std::shared_ptr<LaserLFO>>("laserLFO").value_or(nullptr);
    snapshot.loopRecorder = container.decodeIfPresent<std::shared_ptr<LoopRecorder>>("loopRecorder").value_or(nullptr);
    return snapshot;
}

void SelectSnapshot::encode(Encoder& encoder) const {
    KeyedEncodingContainer container = encoder.container();
    container.encode("selected", selected);
    container.encode("scale", scale);
    container.encodeIfPresent("map", map);
    if (lfo) container.encode("lfo", *lfo);
    if (sequencer) container.encode("sequencer", *sequencer);
    if (laserLFO) container.encode("laserLFO", *laserLFO);
    if (loopRecorder) container.encode("loopRecorder", *loopRecorder);
}

}  // namespace quillora
