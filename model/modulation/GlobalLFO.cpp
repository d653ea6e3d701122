#include "model/modulation/GlobalLFO.h"

#include "model/global/RenderMutex.h"
#include "model/modulation/GlobalTime.h"
#include "model/modulation/LFOSlave.h"
#include "model/project/Project.h"
#include "platform/coding/Codable.h"

namespace quillora {

std::shared_ptr<GlobalLFO> GlobalLFO::create(std::string name) {
    return std::make_shared<GlobalLFO>(Token{}, std::move(name), LFOSlave::create(LFOType::sine));
}

GlobalLFO::GlobalLFO(Token, std::string initialName, std::shared_ptr<LFOSlave> lfo)
    : name(std::move(initialName), this), lfo_(lfo), _renderLFO(std::move(lfo)) {}

GlobalLFO::~GlobalLFO() = default;

void GlobalLFO::setLfo(std::shared_ptr<LFOSlave> lfo) {
    objectWillChange.emit();
    lfo_ = lfo;
    renderMutexWrite([weak = weak_from_this(), lfo = std::move(lfo)] {
        if (auto self = weak.lock()) self->_renderLFO = lfo;
    });
}

float GlobalLFO::update(Project* project) {
    LFOSlave* lfo = _renderLFO.get();
    if (!lfo) return renderedValue();
    if (lfo->renderClockMode() == LFOClockMode::triggered) lfo->updateTrigger(nullptr, project, nullptr);
    float t = project ? project->time().value(lfo->timeWrapper().source) : 0.0f;
    float value = lfo->evaluate(t);
    renderedValue_.store(value, std::memory_order_relaxed);
    return value;
}

std::shared_ptr<GlobalLFO> GlobalLFO::decode(const Decoder& decoder) {
    KeyedDecodingContainer container = decoder.container();
    std::optional<UUID> id = container.decodeIfPresent<UUID>("id");
    std::string name = container.decodeIfPresent<std::string>("name").value_or("Global LFO");
    std::shared_ptr<LFOSlave> lfo;
    try {
        if (auto stored = container.decodeIfPresent<std::shared_ptr<LFOSlave>>("lfo")) lfo = *stored;
    } catch (const DecodingError&) {
    }
    if (!lfo) lfo = LFOSlave::create(LFOType::sine);
    auto global = std::make_shared<GlobalLFO>(Token{}, std::move(name), std::move(lfo));
    if (id) global->id = *id;
    return global;
}

void GlobalLFO::encode(Encoder& encoder) const {
    KeyedEncodingContainer container = encoder.container();
    container.encode("id", id);
    container.encode("name", name.get());
    container.encode("lfo", lfo_);
}

}  // namespace quillora
