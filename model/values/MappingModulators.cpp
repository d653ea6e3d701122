#include "model/values/MappingModulators.h"

#include "model/modulation/GlobalTime.h"
#include "model/modulation/LFOSlave.h"
#include "model/modulation/LaserLFO.h"
#include "model/modulation/LoopRecorder.h"
#include "model/modulation/Sequencer.h"
#include "model/parameters/MappableParameter.h"
#include "model/parameters/ParameterSourceData.h"
#include "model/project/Project.h"
#include "model/values/BoolValue.h"
#include "model/values/CombineLayer.h"
#include "model/values/FloatValue.h"

namespace quillora {

void createModulatorsIfNeeded(MappableParameter& value, const ParameterSourceData& map) {
    ParameterSource kind = map.source;
    if (kind == ParameterSource::lfo && !value.lfo())
        value.setLfo(LFOSlave::create(LFOType::sine));
    else if (kind == ParameterSource::sequencer && !value.sequencer())
        value.setSequencer(Sequencer::create());
    else if (kind == ParameterSource::laser && map.channel == 0 && !value.laserLFO())
        value.setLaserLFO(std::make_shared<LaserLFO>(LFOType::ramp, 1.0f));
    else if (kind == ParameterSource::loop && !value.loopRecorder())
        value.setLoopRecorder(LoopRecorder::create());
}

namespace {

void giveModulatorValuesFreshIdentifiers(const MappableParameter& value) {
    if (const auto& lfo = value.lfo())
        if (const auto& trigger = lfo->triggerSource()) giveFreshIdentifiers(*trigger);
    if (const auto& sequencer = value.sequencer()) {
        if (const auto& fill = sequencer->fill()) giveFreshIdentifiers(*fill);
        if (const auto& amount = sequencer->amount()) giveFreshIdentifiers(*amount);
        if (const auto& restart = sequencer->restart()) giveFreshIdentifiers(*restart);
    }
    if (const auto& recorder = value.loopRecorder()) {
        if (const auto& input = recorder->inputValue()) giveFreshIdentifiers(*input);
        if (const auto& button = recorder->recButton()) giveFreshIdentifiers(*button);
    }
}

}  // namespace

void giveFreshIdentifiers(FloatValue& value) {
    value.replaceId(UUID::random());
    if (const auto& input = value.mappingEnabledInput()) giveFreshIdentifiers(*input);
    giveModulatorValuesFreshIdentifiers(value);
    for (const auto& layer : value.combineLayers()) {
        layer->id = UUID::random();
        giveFreshIdentifiers(*layer->input());
    }
}

void giveFreshIdentifiers(BoolValue& value) {
    value.replaceId(UUID::random());
    if (const auto& input = value.mappingEnabledInput()) giveFreshIdentifiers(*input);
    giveModulatorValuesFreshIdentifiers(value);
}

std::shared_ptr<LFOSlave> copyOfLFOSettings(const LFOSlave& other) {
    auto lfo = LFOSlave::create(other.type());
    lfo->setMultiplier(other.multiplier());
    lfo->setTimeSource(other.timeSource());
    lfo->setClockMode(other.clockMode());
    lfo->setFreeSpeed(other.freeSpeed());
    lfo->setTriggerThreshold(other.triggerThreshold());
    lfo->setTriggerStepSize(other.triggerStepSize());
    lfo->setTriggerSmoothing(other.triggerSmoothing());
    return lfo;
}

float evaluateLFO(LFOSlave* lfo, Track* track, Project* project, Chain* chain) {
    if (!lfo) return 0;
    if (lfo->renderClockMode() == LFOClockMode::triggered) lfo->updateTrigger(track, project, chain);
    float t = project ? project->time().value(lfo->timeWrapper().source) : 0.0f;
    return lfo->evaluate(t);
}

float evaluateSequencer(Sequencer* sequencer, Project* project) {
    if (!sequencer) return 0;
    float t = 0;
    if (project) {
        sequencer->updateInputs(project);
        t = project->time().value(sequencer->timeWrapper().source);
    }
    float value = sequencer->evaluate(t, project ? project->renderFrame : 0) * sequencer->amount()->renderedValue();
    sequencer->setLastOutput(value);
    return value;
}

float evaluateLoopRecorder(LoopRecorder* recorder, Track* track, Project* project, Chain* chain) {
    if (!recorder || !project) return 0;
    float t = project->time().value(recorder->timeWrapper().source);
    recorder->inputValue()->updateForFrame(track, project, chain);
    float input = recorder->inputValue()->renderedValue();
    recorder->recButton()->updateForFrame(track, project);
    return recorder->process(t, input);
}

}  // namespace quillora
