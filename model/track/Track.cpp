#include "model/track/Track.h"

#include <algorithm>
#include <cctype>
#include <string_view>

#include "model/chain/AutoPlayer.h"
#include "model/chain/Chain.h"
#include "model/global/RenderMutex.h"
#include "model/modulation/GlobalTime.h"
#include "model/modulation/TrackMacro.h"
#include "model/parameters/MappableParameter.h"
#include "model/project/Project.h"
#include "model/track/VideoEffect.h"
#include "model/values/BoolValue.h"
#include "model/values/FloatValue.h"
#include "platform/dispatch/MainQueue.h"

namespace quillora {
namespace {

std::string_view defaultName(TrackType type) {
    switch (type) {
        case TrackType::effectBus: return "Effect Bus";
        case TrackType::threeD:
        case TrackType::pointCloud3d: return "3D";
        case TrackType::laser: return "Laser";
        case TrackType::feedbackLoop: return "Feedback";
        case TrackType::geometry: return "Geometry";
        default: return "Layer";
    }
}

// The base alone, or the base, one space and at least one decimal digit.
bool isBaseWithOptionalNumber(std::string_view name, std::string_view base, bool numberRequired) {
    if (!name.starts_with(base)) return false;
    std::string_view rest = name.substr(base.size());
    if (rest.empty()) return !numberRequired;
    if (rest.size() < 2 || rest.front() != ' ') return false;
    return std::all_of(rest.begin() + 1, rest.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

void Track::Mods::formUnion(const Mods& other) {
    feedback = feedback || other.feedback;
    global1 = global1 || other.global1;
    global2 = global2 || other.global2;
    global3 = global3 || other.global3;
    global4 = global4 || other.global4;
    global5 = global5 || other.global5;
    global6 = global6 || other.global6;
    global7 = global7 || other.global7;
    global8 = global8 || other.global8;
}

bool& Track::Mods::global(size_t index) {
    switch (index) {
        case 0: return global1;
        case 1: return global2;
        case 2: return global3;
        case 3: return global4;
        case 4: return global5;
        case 5: return global6;
        case 6: return global7;
        default: return global8;
    }
}

void Track::GlobalSequencers::formUnion(const GlobalSequencers& other) {
    seq1 = seq1 || other.seq1;
    seq2 = seq2 || other.seq2;
    seq3 = seq3 || other.seq3;
    seq4 = seq4 || other.seq4;
    seq5 = seq5 || other.seq5;
    seq6 = seq6 || other.seq6;
    seq7 = seq7 || other.seq7;
    seq8 = seq8 || other.seq8;
}

bool& Track::GlobalSequencers::sequencer(size_t index) {
    switch (index) {
        case 0: return seq1;
        case 1: return seq2;
        case 2: return seq3;
        case 3: return seq4;
        case 4: return seq5;
        case 5: return seq6;
        case 6: return seq7;
        default: return seq8;
    }
}

std::shared_ptr<Track> Track::create() {
    auto track = std::make_shared<Track>(Token{});
    track->trackAutoPlay_->setDelegate(track);
    return track;
}

Track::Track(Token) : fader_(FloatValue::create(1.0f)), trackAutoPlay_(AutoPlayer::create()) {}

Track::~Track() = default;

void Track::setModules(std::vector<std::shared_ptr<Chain>> modules) {
    for (const auto& chain : modules) {
        if (!chain) continue;
        chain->parentTrack = weak_from_this();
        chain->trackId = id;
    }
    objectWillChange.emit();
    modules_ = modules;
    renderMutexWrite([weak = weak_from_this(), modules = std::move(modules)]() mutable {
        auto self = weak.lock();
        if (!self) return;
        self->cachedModules_.swap(modules);
        MainQueue::async([old = std::move(modules)] {});
    });
}

void Track::setActiveChainIndex(int index) {
    objectWillChange.emit();
    activeChainIndex_ = index;
    renderMutexWrite([weak = weak_from_this(), index] {
        if (auto self = weak.lock()) self->cachedSelectedIndex_ = index;
    });
}

void Track::setMacros(std::vector<std::shared_ptr<TrackMacro>> macros) {
    objectWillChange.emit();
    macros_ = macros;
    renderMutexWrite([weak = weak_from_this(), macros = std::move(macros)]() mutable {
        auto self = weak.lock();
        if (!self) return;
        self->cachedMacros_.swap(macros);
        MainQueue::async([old = std::move(macros)] {});
    });
}

void Track::setEnabledMacroCount(int64_t count) {
    count = std::clamp<int64_t>(count, 0, 5);
    objectWillChange.emit();
    enabledMacroCount_ = count;
    if (static_cast<int64_t>(macros_.size()) >= count) return;
    auto macros = macros_;
    while (static_cast<int64_t>(macros.size()) < count)
        macros.push_back(TrackMacro::numbered(static_cast<int>(macros.size()) + 1));
    setMacros(std::move(macros));
}

bool Track::hasDefaultName() const {
    const std::string& current = name.get();
    if (const std::optional<TrackType>& type = trackType.get())
        if (isBaseWithOptionalNumber(current, defaultName(*type), false)) return true;
    return current == "New Track" || isBaseWithOptionalNumber(current, "Track", false);
}

void Track::applyTrackType(TrackType type) { trackType = type; }

Chain* Track::activeChain() const {
    if (cachedSelectedIndex_ < 0 || cachedSelectedIndex_ >= static_cast<int>(cachedModules_.size())) return nullptr;
    return cachedModules_[cachedSelectedIndex_].get();
}

std::vector<Chain*> Track::updateChainTriggers(Project* project) {
    std::vector<Chain*> changed;
    for (const auto& chain : cachedModules_) {
        if (!chain || !chain->trigger) continue;
        chain->trigger->updateForFrame(this, project);
        bool value = chain->trigger->cachedRenderValue();
        if (value != chain->lastTriggerState) changed.push_back(chain.get());
        chain->lastTriggerState = value;
    }
    return changed;
}

void Track::updateAutoPlay(Project* project) {
    trackAutoPlay_->updateFader(*this);
    if (project && trackAutoPlay_->isTimeActive()) trackAutoPlay_->updateStep(project->time().continousTime);
}

Track::Mods Track::modsForEffects(const std::vector<std::shared_ptr<VideoEffect>>& effects) {
    Mods mods;
    for (const auto& slot : effects) {
        if (!slot) continue;
        for (const auto& parameter : slot->mappableParameters()) {
            const std::optional<ParameterSourceData>& map = parameter->map();
            if (!map) continue;
            if (map->source == ParameterSource::global && map->channel >= 0 && map->channel <= 7)
                mods.global(static_cast<size_t>(map->channel)) = true;
            else if (map->source == ParameterSource::color)
                mods.global1 = true;
        }
    }
    return mods;
}

Track::GlobalSequencers Track::sequencersForEffects(const std::vector<std::shared_ptr<VideoEffect>>& effects) {
    GlobalSequencers sequencers;
    for (const auto& slot : effects) {
        if (!slot) continue;
        for (const auto& parameter : slot->mappableParameters()) {
            const std::optional<ParameterSourceData>& map = parameter->map();
            if (map && map->source == ParameterSource::globalSequencer && map->channel >= 0 && map->channel <= 7)
                sequencers.sequencer(static_cast<size_t>(map->channel)) = true;
        }
    }
    return sequencers;
}

void Track::refreshActiveMods() {
    Mods mods;
    GlobalSequencers sequencers;
    for (const auto& chain : modules_) {
        if (!chain) continue;
        mods.formUnion(chain->effectUsageFlags());
        sequencers.formUnion(sequencersForEffects(chain->videoEffects.get()));
        sequencers.formUnion(sequencersForEffects(chain->postFeedback.get()));
    }
    objectWillChange.emit();
    activeMods_ = mods;
    activeGlobalSequencers_ = sequencers;
}

void Track::autoPlayNext() {
    int next = activeChainIndex_ + 1;
    setActiveChainIndex(next >= static_cast<int>(modules_.size()) || next < 0 ? 0 : next);
}

void Track::autoPlayReset() {
    MainQueue::async([weak = weak_from_this()] {
        if (auto self = weak.lock()) self->setActiveChainIndex(0);
    });
}

}  // namespace quillora
