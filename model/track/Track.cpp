#include "model/track/Track.h"

#include "model/chain/Chain.h"
#include "model/global/RenderMutex.h"
#include "model/values/FloatValue.h"

namespace quillora {

std::shared_ptr<Track> Track::create() { return std::make_shared<Track>(Token{}); }

Track::Track(Token) : fader_(FloatValue::create(1.0f)) {}

Track::~Track() = default;

void Track::setModules(std::vector<std::shared_ptr<Chain>> modules) {
    objectWillChange.emit();
    modules_ = modules;
    renderMutexWrite([weak = weak_from_this(), modules = std::move(modules)]() mutable {
        if (auto self = weak.lock()) self->cachedModules_.swap(modules);
    });
}

void Track::setActiveChainIndex(int index) {
    objectWillChange.emit();
    activeChainIndex_ = index;
    renderMutexWrite([weak = weak_from_this(), index] {
        if (auto self = weak.lock()) self->cachedSelectedIndex_ = index;
    });
}

Chain* Track::activeChain() const {
    if (cachedSelectedIndex_ < 0 || cachedSelectedIndex_ >= static_cast<int>(cachedModules_.size())) return nullptr;
    return cachedModules_[cachedSelectedIndex_].get();
}

}  // namespace quillora
