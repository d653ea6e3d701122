#include "model/track/Track.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <random>
#include <set>

#include <nlohmann/json.hpp>

#include "model/chain/AutoPlayer.h"
#include "model/chain/Chain.h"
#include "model/global/RenderMutex.h"
#include "model/modulation/GlobalTime.h"
#include "model/modulation/TrackMacro.h"
#include "model/parameters/MappableParameter.h"
#include "model/parameters/Parameter.h"
#include "model/parameters/ParameterSourceData.h"
#include "model/parameters/TrackIndexEntries.h"
#include "model/parameters/VideoEffectIndexEntries.h"
#include "model/project/Project.h"
#include "model/sources/TransportStamp.h"
#include "model/track/ChainPreset.h"
#include "model/track/ISFFeedback.h"
#include "model/chain/LegacyWorldSeed.h"
#include "model/global/AnalyticsManager.h"
#include "model/parameters/ChainIndexEntries.h"
#include "model/parameters/ParameterIndexEntry.h"
#include "model/sources/MIDIParameterMappings.h"
#include "platform/coding/StoredLists.h"
#include "model/track/TrackDecodeDepth.h"
#include "model/track/TrackMapping.h"
#include "model/track/TrackMomentaryButton.h"
#include "model/values/ChainMacro.h"
#include "model/track/VideoEffect.h"
#include "model/values/BoolValue.h"
#include "model/values/FloatValue.h"
#include "model/values/SelectValue.h"
#include "platform/coding/Codable.h"
#include "platform/clock/RenderClock.h"
#include "platform/coding/JSONCoding.h"
#include "platform/coding/StoredLimits.h"
#include "platform/dispatch/MainQueue.h"
#include "platform/log/Log.h"
#include "platform/notify/NotificationCenter.h"
#include "platform/undo/UndoManager.h"

namespace quillora {
namespace {

// The base alone, or the base, one space and at least one decimal digit.
bool isBaseWithOptionalNumber(std::string_view name, std::string_view base) {
    if (!name.starts_with(base)) return false;
    std::string_view rest = name.substr(base.size());
    if (rest.empty()) return true;
    if (rest.size() < 2 || rest.front() != ' ') return false;
    return std::all_of(rest.begin() + 1, rest.end(), [](char c) { return c >= '0' && c <= '9'; });
}

TrackColor randomDesignatedColor() {
    static constexpr std::array<TrackColor, 7> picks{TrackColor::green, TrackColor::indigo, TrackColor::violet,
                                                     TrackColor::brown, TrackColor::gray,   TrackColor::pink,
                                                     TrackColor::cyan};
    static thread_local std::mt19937 generator{std::random_device{}()};
    std::uniform_int_distribution<size_t> pick(0, picks.size() - 1);
    return picks[pick(generator)];
}

ISFMixer::BlendMode creationBlendMode(TrackType type) {
    return type == TrackType::effectBus || type == TrackType::feedbackLoop ? ISFMixer::BlendMode::max
                                                                           : ISFMixer::defaultLayerBlendMode();
}

bool creationBlackOut(TrackType type) { return type == TrackType::effectBus || type == TrackType::feedbackLoop; }

// The symbol a slot of the source walk gives, or none for the kinds that are passed over.
std::optional<std::string_view> sourceSymbol(const VideoEffect& slot) {
    using Kind = ISFRenderWrapper::Kind;
    switch (slot.renderer.get().kind()) {
        case Kind::gif: return "sparkles";
        case Kind::externalVideo: return "video.fill";
        case Kind::isf:
            if (slot.renderType == EffectType::layer) return "square.stack.3d.up";
            return std::nullopt;
        case Kind::image: return "photo.fill";
        case Kind::text: return "textformat";
        case Kind::scn3d: return "cube.transparent";
        case Kind::sdf: return "cube.fill";
        case Kind::camera: return "camera.fill";
        case Kind::syphon: return "cable.connector";
        case Kind::ndi: return "network";
        case Kind::capturer: return "record.circle";
        default: return std::nullopt;
    }
}

// A float parameter whose mapping the legacy migration examines, with the name a macro takes
// after it.
struct ExaminedMapping {
    std::shared_ptr<FloatValue> value;
    std::string name;
};

// The float parameters of the slot's shader scene, in order; the slot's own dry/wet follows
// once the slot holds its mixer model.
std::vector<ExaminedMapping> examinedMappings(const VideoEffect& slot) {
    std::vector<ExaminedMapping> mappings;
    for (const auto& parameter : VideoEffectIndexEntries::sceneParameters(slot.renderer.get())) {
        if (!parameter) continue;
        if (auto value = parameter->value.shared<FloatValue>()) mappings.push_back({std::move(value), parameter->name});
    }
    return mappings;
}

std::optional<int64_t> legacyModNumber(const std::optional<ParameterSourceData>& map) {
    if (!map) return std::nullopt;
    switch (map->source) {
        case ParameterSource::mod1: return 1;
        case ParameterSource::mod2: return 2;
        case ParameterSource::mod3: return 3;
        default: return std::nullopt;
    }
}

// A fresh macro mapping replaces the whole old one.
ParameterSourceData freshMacroMapping(ParameterSource source, int64_t index) {
    ParameterSourceData mapping(source, index);
    mapping.displayValue = false;
    mapping.mappingEnabled = true;
    mapping.attenuatorSource = std::nullopt;
    mapping.attenuatorEnabled = false;
    return mapping;
}

// Raises the thread's track decode depth while the chains are read and lowers it once, also
// when the read fails.
class TrackDecodeDepthScope {
public:
    TrackDecodeDepthScope() { TrackDecodeDepth::increment(); }
    ~TrackDecodeDepthScope() { end(); }
    TrackDecodeDepthScope(const TrackDecodeDepthScope&) = delete;
    TrackDecodeDepthScope& operator=(const TrackDecodeDepthScope&) = delete;
    void end() {
        if (!active_) return;
        active_ = false;
        TrackDecodeDepth::decrement();
    }

private:
    bool active_ = true;
};

}  // namespace

// MARK: value types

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

void Track::Mods::markSource(const std::optional<ParameterSourceData>& source) {
    if (!source) return;
    if (source->source == ParameterSource::global && source->channel >= 0 && source->channel <= 7)
        global(static_cast<size_t>(source->channel)) = true;
    else if (source->source == ParameterSource::color)
        global1 = true;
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

void Track::GlobalSequencers::markSource(const std::optional<ParameterSourceData>& source) {
    if (source && source->source == ParameterSource::globalSequencer && source->channel >= 0 && source->channel <= 7)
        sequencer(static_cast<size_t>(source->channel)) = true;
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

std::string_view Track::rawValue(CrossfadeCurve curve) {
    switch (curve) {
        case CrossfadeCurve::linear: return "linear";
        case CrossfadeCurve::easeIn: return "easeIn";
        case CrossfadeCurve::easeOut: return "easeOut";
        case CrossfadeCurve::easeInOut: return "easeInOut";
        case CrossfadeCurve::cubicInOut: return "cubicInOut";
        case CrossfadeCurve::expoInOut: return "expoInOut";
        case CrossfadeCurve::logarithmic: return "logarithmic";
        case CrossfadeCurve::exponential: return "exponential";
    }
    return "linear";
}

std::optional<Track::CrossfadeCurve> Track::crossfadeCurveFromRawValue(std::string_view raw) {
    for (int index = 0; index <= static_cast<int>(CrossfadeCurve::exponential); ++index) {
        auto curve = static_cast<CrossfadeCurve>(index);
        if (rawValue(curve) == raw) return curve;
    }
    return std::nullopt;
}

Track::TransitionState Coding<Track::TransitionState>::decode(const Decoder& decoder) {
    KeyedDecodingContainer container = decoder.container();
    // Keys that name no case are ignored; of the case keys there must be exactly one.
    std::vector<std::string> cases;
    for (const std::string& key : container.allKeys())
        if (key == "idle" || key == "crossfading") cases.push_back(key);
    if (cases.size() != 1)
        throw DecodingError::typeMismatch("TransitionState", decoder, "Invalid number of keys found, expected one.");
    container.nestedContainer(cases.front());
    return cases.front() == "idle" ? Track::TransitionState::idle : Track::TransitionState::crossfading;
}

void Coding<Track::TransitionState>::encode(Encoder& encoder, Track::TransitionState state) {
    KeyedEncodingContainer container = encoder.container();
    container.nestedContainer(state == Track::TransitionState::idle ? "idle" : "crossfading");
}

Track::CrossfadeCurve Coding<Track::CrossfadeCurve>::decode(const Decoder& decoder) {
    std::string text = decoder.singleValueContainer().decode<std::string>();
    if (auto curve = Track::crossfadeCurveFromRawValue(text)) return *curve;
    throw DecodingError::dataCorrupted(decoder, "Cannot initialize CrossfadeCurve from invalid String value " + text);
}

void Coding<Track::CrossfadeCurve>::encode(Encoder& encoder, Track::CrossfadeCurve curve) {
    encoder.singleValueContainer().encode(std::string(Track::rawValue(curve)));
}

// MARK: construction

std::shared_ptr<Track> Track::create() { return create({}, false, false); }

std::shared_ptr<Track> Track::create(std::vector<std::shared_ptr<Chain>> modules, bool isEffectBus,
                                     bool isMasterTrack) {
    auto track = std::make_shared<Track>(Token{});
    track->modules_ = std::move(modules);
    track->assignDefaults(isEffectBus);
    track->color = randomDesignatedColor();
    track->isMasterTrack = isMasterTrack;
    track->trackType = isEffectBus ? TrackType::effectBus : TrackType::layer;
    track->completeSetup();
    return track;
}

std::shared_ptr<Track> Track::createDefault() {
    auto track = std::make_shared<Track>(Token{});
    auto chain = Chain::createWithEffects({});
    chain->name = std::string("Chain 1");
    chain->isExpanded = true;
    track->modules_ = {std::move(chain)};
    track->trackType = std::nullopt;
    track->assignDefaults(false);
    track->color = TrackColor::blue;
    track->name = std::string("New Track");
    track->isMasterTrack = false;
    track->completeSetup();
    return track;
}

std::shared_ptr<Track> Track::createWithEffect(std::shared_ptr<VideoEffect> slot, bool isEffectBus,
                                               bool isMasterTrack) {
    std::string chainName = slot ? slot->name() : std::string();
    auto chain = Chain::createWithEffects(slot ? Chain::EffectList{std::move(slot)} : Chain::EffectList{});
    chain->name = std::move(chainName);
    return create({std::move(chain)}, isEffectBus, isMasterTrack);
}

std::shared_ptr<Track> Track::createWithType(TrackType type,
                                             std::optional<std::vector<std::shared_ptr<Chain>>> modules,
                                             bool isMasterTrack) {
    auto track = std::make_shared<Track>(Token{});
    TrackType current = currentTrackType(type);
    // The initial value: no observer runs.
    track->cachedTrackType_ = current;
    track->trackType = current;
    track->modules_ = modules ? std::move(*modules) : std::vector<std::shared_ptr<Chain>>{Chain::createWithEffects({})};
    track->mixer_ = ISFMixer::create(creationBlendMode(current), creationBlackOut(current), ParameterSource::fader);
    track->color = creationColor(current);
    track->name = std::string(defaultName(current));
    track->isMasterTrack = isMasterTrack;
    switch (current) {
        case TrackType::laser:
            if (!track->modules_.empty() && track->modules_.front())
                track->modules_.front()->laserOscillator = std::make_shared<OpaqueStoredForm>();
            track->completeSetup();
            break;
        case TrackType::geometry:
            if (!track->modules_.empty() && track->modules_.front())
                track->modules_.front()->ensureGenerator(TrackType::geometry);
            track->completeSetup();
            break;
        case TrackType::feedbackLoop:
            track->completeSetup();
            track->ensureFirstChainFeedback();
            break;
        default: track->completeSetup(); break;
    }
    return track;
}

Track::Track(Token)
    : isPostFXEnabled_(BoolValue::create(false)),
      isPreFXEnabled_(BoolValue::create(false)),
      mixer_(ISFMixer::create(ISFMixer::BlendMode::max, true)),
      fader_(FloatValue::create(1.0f)),
      feedback_(ISFFeedback::create()),
      outputMapping_(std::make_shared<TrackMapping>()),
      overrideRenderSize_(RenderSize::Size::size320, RenderSize::AspectRatio::square),
      crossfadeEnabled_(BoolValue::create(false)),
      crossfadeDurationInput_(FloatValue::create(0.5f)),
      nextTrigger_(BoolValue::create(false)),
      prevTrigger_(BoolValue::create(false)),
      randomTrigger_(BoolValue::create(false)),
      ejectTrigger_(BoolValue::create(false)),
      cueTrigger_(BoolValue::create(false)),
      isMuted_(BoolValue::create(false)),
      isSoloed_(BoolValue::create(false)),
      chainSelect_(FloatValue::create(0.5f)),
      trackAutoPlay_(AutoPlayer::create()),
      cachedFeedback_(ISFFeedback::create()),
      cachedOutputMapping_(std::make_shared<TrackMapping>()),
      cachedOverrideSize_(RenderSize::Size::size320, RenderSize::AspectRatio::square) {
    crossfadeBlendSelect = makeBlendSelect(crossfadeBlendMode_);
    momentaryButton = TrackMomentaryButton::create();
    installObservers();
}

Track::~Track() = default;

void Track::assignDefaults(bool isEffectBus) {
    ISFMixer::BlendMode mode = isEffectBus ? ISFMixer::BlendMode::max : ISFMixer::defaultLayerBlendMode();
    mixer_ = ISFMixer::create(mode, isEffectBus, ParameterSource::fader);
}

void Track::installObservers() {
    observers_.push_back(name.sink([this](const std::string& value) { renameSyphonOutput(value); }));
    observers_.push_back(trackType.sink([this](const std::optional<TrackType>& value) {
        writeRenderSide([value](Track& self) { self.cachedTrackType_ = value; });
    }));
    observers_.push_back(momentaryButton.sink([this](const std::shared_ptr<TrackMomentaryButton>& value) {
        // The button left behind is released on the main thread, where its observers live.
        writeRenderSide([button = value](Track& self) mutable {
            self.cachedMomentaryButton_.swap(button);
            MainQueue::async([button = std::move(button)] {});
        });
    }));
    observers_.push_back(crossfadeDuration.sink([this](const float& value) {
        writeRenderSide([value](Track& self) { self.cachedCrossfadeDuration_ = value; });
    }));
    observers_.push_back(crossfadeCurve.sink([this](const CrossfadeCurve& value) {
        writeRenderSide([value](Track& self) { self.cachedCrossfadeCurve_ = value; });
    }));
    observers_.push_back(inspectedChain.sink([this](const std::shared_ptr<Chain>& value) {
        writeRenderSide([weakChain = std::weak_ptr<Chain>(value)](Track& self) { self.renderInspectedChain_ = weakChain; });
    }));
    observers_.push_back(activeChainIndexCache.sink([this](const int64_t&) {
        MainQueue::async([weak = weak_from_this()] {
            if (auto self = weak.lock()) self->rebuildMacros(false);
        });
    }));
}

std::shared_ptr<SelectValue> Track::makeBlendSelect(ISFMixer::BlendMode mode) {
    const auto& selectable = ISFMixer::selectableBlendModes();
    auto found = std::find(selectable.begin(), selectable.end(), ISFMixer::selectableForm(mode));
    int64_t index = found == selectable.end() ? 0 : found - selectable.begin();
    return SelectValue::create(ISFMixer::displayNames(selectable), index);
}

template <class Write>
void Track::writeRenderSide(Write write) {
    if (!renderSideShared_) {
        write(*this);
        return;
    }
    renderMutexWrite([weak = weak_from_this(), write = std::move(write)]() mutable {
        auto self = weak.lock();
        if (!self) return;
        write(*self);
        // Whatever the write displaced, and the track itself, are released on the main queue.
        MainQueue::async([self = std::move(self)] {});
    });
}

// MARK: published properties

void Track::setModules(std::vector<std::shared_ptr<Chain>> modules) {
    objectWillChange.emit();
    modules_ = modules;
    writeRenderSide([modules = std::move(modules)](Track& self) mutable {
        self.cachedModules_.swap(modules);
        MainQueue::async([old = std::move(modules)] {});
    });
    NotificationCenter::defaultCenter().post("PingMIDIUpdate");
    for (const auto& chain : modules_) {
        if (!chain) continue;
        chain->parentTrack = weak_from_this();
        chain->trackId = id;
    }
}

void Track::setActiveChainIndex(int index) {
    objectWillChange.emit();
    int old = activeChainIndex_;
    activeChainIndex_ = index;
    activeChainIndexDidSet(old);
}

void Track::setLockedEffects(std::vector<std::shared_ptr<VideoEffect>> effects) {
    objectWillChange.emit();
    lockedEffects_ = std::move(effects);
    lockedListDidSet(true);
}

void Track::setLockedPreEffects(std::vector<std::shared_ptr<VideoEffect>> effects) {
    objectWillChange.emit();
    lockedPreEffects_ = std::move(effects);
    lockedListDidSet(false);
}

void Track::lockedListDidSet(bool post) {
    const auto& list = post ? lockedEffects_ : lockedPreEffects_;
    writeRenderSide([list = std::vector<std::shared_ptr<VideoEffect>>(list), post](Track& self) mutable {
        (post ? self.cachedLockedEffects_ : self.cachedLockedPreEffects_).swap(list);
        MainQueue::async([old = std::move(list)] {});
    });
    const auto& enabled = post ? isPostFXEnabled_ : isPreFXEnabled_;
    if (!list.empty() && !enabled->isOn()) enabled->setIsOn(true);
}

void Track::setMacros(std::vector<std::shared_ptr<TrackMacro>> macros) {
    objectWillChange.emit();
    macros_ = macros;
    writeRenderSide([macros = std::move(macros)](Track& self) mutable {
        self.cachedMacros_.swap(macros);
        MainQueue::async([old = std::move(macros)] {});
    });
}

void Track::setEnabledMacroCount(int64_t count) {
    count = std::clamp<int64_t>(count, 0, 5);
    objectWillChange.emit();
    enabledMacroCount_ = count;
    while (static_cast<int64_t>(macros_.size()) < count) {
        auto macros = macros_;
        macros.push_back(TrackMacro::numbered(static_cast<int>(macros.size()) + 1));
        setMacros(std::move(macros));
    }
    rebuildMacros(false);
}

void Track::setFeedback(std::shared_ptr<ISFFeedback> feedback) {
    if (!feedback) return;
    objectWillChange.emit();
    feedback_ = feedback;
    writeRenderSide([feedback = std::move(feedback)](Track& self) mutable { self.cachedFeedback_.swap(feedback); });
}

void Track::setOutputMapping(std::shared_ptr<TrackMapping> mapping) {
    if (!mapping) return;
    objectWillChange.emit();
    outputMapping_ = mapping;
    writeRenderSide([mapping = std::move(mapping)](Track& self) mutable { self.cachedOutputMapping_.swap(mapping); });
}

void Track::setOverrideRenderSize(RenderSize size) {
    objectWillChange.emit();
    overrideRenderSize_ = size;
    writeRenderSide([size](Track& self) { self.cachedOverrideSize_ = size; });
}

void Track::setOverrideAspectRatio(bool on) {
    objectWillChange.emit();
    overrideAspectRatio_ = on;
    writeRenderSide([on](Track& self) { self.cachedOverrideAspectRatio_ = on; });
}

void Track::setOverrideRendering(bool on) {
    objectWillChange.emit();
    overrideRendering_ = on;
    writeRenderSide([on](Track& self) { self.cachedOverrideRendering_ = on; });
}

void Track::setBackgroundRender(bool on) {
    objectWillChange.emit();
    backgroundRender_ = on;
    writeRenderSide([on](Track& self) { self.cachedBackgroundRender_ = on; });
}

void Track::setHighPrecisionRendering(bool on) {
    objectWillChange.emit();
    highPrecisionRendering_ = on;
    writeRenderSide([on](Track& self) { self.cachedHighPrecisionRendering_ = on; });
}

void Track::setSyphonOutEnabled(bool on) {
    objectWillChange.emit();
    syphonOutEnabled_ = on;
    writeRenderSide([on](Track& self) {
        self.cachedSyphonOutEnabled_ = on;
        if (!on) self.trackSyphonOutput_.stop();
    });
}

void Track::setMomentaryMode(bool on) {
    objectWillChange.emit();
    momentaryMode_ = on;
    writeRenderSide([on](Track& self) { self.cachedMomentaryMode_ = on; });
}

void Track::renameSyphonOutput(const std::string& newName) {
    writeRenderSide([newName](Track& self) { self.trackSyphonOutput_.setTrackName(newName); });
}

void Track::setCrossfadeBlendMode(ISFMixer::BlendMode mode) {
    objectWillChange.emit();
    crossfadeBlendMode_ = mode;
    writeRenderSide([mode](Track& self) { self.cachedCrossfadeBlendMode_ = mode; });
    syncBlendSelectFromMode();
}

void Track::syncBlendSelectFromMode() {
    if (isSyncingBlendSelect) return;
    const auto& selectable = ISFMixer::selectableBlendModes();
    auto found = std::find(selectable.begin(), selectable.end(), ISFMixer::selectableForm(crossfadeBlendMode_));
    if (found == selectable.end()) return;
    const auto& select = crossfadeBlendSelect.get();
    std::string wanted(ISFMixer::displayName(*found));
    if (select && select->selectedOption() != wanted) select->setSelectedOption(wanted);
}

void Track::subscribeToBlendSelect() {
    const auto& select = crossfadeBlendSelect.get();
    if (!select) {
        blendSelectSink_ = Subscription();
        return;
    }
    // The select announces before it changes, so the mode is read on the next main-queue turn.
    blendSelectSink_ = Subscription(select->objectWillChange.connect([weak = weak_from_this()] {
        MainQueue::async([weak] {
            auto self = weak.lock();
            if (!self || self->isSyncingBlendSelect) return;
            const auto& current = self->crossfadeBlendSelect.get();
            if (current) {
                for (ISFMixer::BlendMode mode : ISFMixer::selectableBlendModes()) {
                    if (ISFMixer::displayName(mode) != current->selectedOption()) continue;
                    self->isSyncingBlendSelect = true;
                    self->setCrossfadeBlendMode(mode);
                    self->isSyncingBlendSelect = false;
                    break;
                }
            }
            self->objectWillChange.emit();
        });
    }));
}

// MARK: wiring

void Track::completeSetup() {
    // One write of every copy: at once while the track is new, posted when it is set up again
    // (a copy), so that it lands after the writes already posted.
    int64_t live = activeChainIndexCache.get();
    std::shared_ptr<OpaqueStoredForm> laserOscillator =
        live >= 0 && live < static_cast<int64_t>(modules_.size()) && modules_[live] ? modules_[live]->laserOscillator.get()
                                                                                   : nullptr;
    writeRenderSide([modules = modules_, lockedEffects = lockedEffects_, lockedPreEffects = lockedPreEffects_,
                     type = trackType.get(), laserOscillator = std::move(laserOscillator), mapping = outputMapping_,
                     aspectRatio = overrideAspectRatio_, rendering = overrideRendering_, background = backgroundRender_,
                     syphonOut = syphonOutEnabled_, highPrecision = highPrecisionRendering_, trackName = name.get(),
                     selected = activeChainIndex_, momentary = momentaryMode_, feedback = feedback_,
                     crossfadeMode = crossfadeBlendMode_, crossfadeSelect = crossfadeBlendSelect.get(),
                     crossfadeSeconds = crossfadeDuration.get(), curve = crossfadeCurve.get(),
                     button = momentaryButton.get()](Track& self) mutable {
        self.cachedModules_.swap(modules);
        self.cachedLockedEffects_.swap(lockedEffects);
        self.cachedLockedPreEffects_.swap(lockedPreEffects);
        self.cachedTrackType_ = type;
        self.cachedLaserOscillator_.swap(laserOscillator);
        self.cachedOutputMapping_.swap(mapping);
        self.cachedOverrideAspectRatio_ = aspectRatio;
        self.cachedOverrideRendering_ = rendering;
        self.cachedBackgroundRender_ = background;
        self.cachedSyphonOutEnabled_ = syphonOut;
        self.cachedHighPrecisionRendering_ = highPrecision;
        self.trackSyphonOutput_.setTrackName(trackName);
        self.cachedSelectedIndex_ = selected;
        self.cachedMomentaryMode_ = momentary;
        self.cachedFeedback_.swap(feedback);
        self.cachedCrossfadeBlendMode_ = crossfadeMode;
        self.cachedCrossfadeBlendSelect_.swap(crossfadeSelect);
        self.cachedCrossfadeDuration_ = crossfadeSeconds;
        self.cachedCrossfadeCurve_ = curve;
        self.cachedMomentaryButton_.swap(button);
        MainQueue::async([button = std::move(button), modules = std::move(modules), lockedEffects = std::move(lockedEffects),
                          lockedPreEffects = std::move(lockedPreEffects), laserOscillator = std::move(laserOscillator),
                          mapping = std::move(mapping), feedback = std::move(feedback),
                          crossfadeSelect = std::move(crossfadeSelect)] {});
    });
    renderSideShared_ = true;
    subscribeToBlendSelect();
    refreshActiveMods();
    requestChainTransition(std::nullopt, true);
    trackAutoPlay_->setDelegate(weak_from_this());
    for (const auto& chain : modules_) {
        if (!chain) continue;
        chain->parentTrack = weak_from_this();
        chain->trackId = id;
    }
}

std::shared_ptr<Track> Track::copy() const {
    std::shared_ptr<Track> copy;
    try {
        nlohmann::json stored = encodeToJSON(*this);
        copy = decodeFromJSON<std::shared_ptr<Track>>(stored);
    } catch (const DecodingError&) {
        return nullptr;
    } catch (const EncodingError&) {
        return nullptr;
    }
    copy->regenerateIDs();
    copy->completeSetup();
    return copy;
}

std::optional<std::string_view> Track::codingKey(std::string_view text) {
    // Every stored field's key, written or not, and the older "autoplay"; no other text is one.
    static constexpr std::array<std::string_view, 114> keys{
    "modules",
    "mixer",
    "fader",
    "name",
    "color",
    "id",
    "track_auto_play",
    "feedback",
    "is_pre_f_x_enabled",
    "is_post_f_x_enabled",
    "locked_effects",
    "locked_pre_effects",
    "active_chain_index",
    "override_rendering",
    "override_aspect_ratio",
    "override_render_size",
    "background_render",
    "syphon_out_enabled",
    "show_chain_play_controls",
    "show_chain_snapshots",
    "exclude_from_scenes",
    "scene_stores_blend_mode",
    "high_precision_rendering",
    "next_trigger",
    "prev_trigger",
    "random_trigger",
    "eject_trigger",
    "is_muted",
    "is_soloed",
    "cue_trigger",
    "chain_select",
    "crossfade_duration_input",
    "crossfade_enabled",
    "crossfade_duration",
    "crossfade_blend_mode",
    "crossfade_blend_select",
    "crossfade_curve",
    "macros",
    "enabled_macro_count",
    "output_mapping",
    "is_master_track",
    "track_type",
    "track_index",
    "cached_modules",
    "cached_locked_effects",
    "cached_locked_pre_effects",
    "cached_macros",
    "macro_parameters",
    "last_chain_i_d",
    "last_chain_macro_count",
    "last_feedback_state",
    "last_feedback_mapped",
    "last_track_macro_count",
    "last_pre_f_x_state",
    "last_post_f_x_state",
    "resize",
    "_mapping_shader",
    "_quad_overlay_scene",
    "test_grid_texture_cache",
    "cached_track_type",
    "scene3_d_compositor",
    "owning_project",
    "last_world_chain_i_d",
    "has_toggled_autoplay",
    "is_running",
    "cached_output_mapping",
    "color_nuance",
    "active_mods",
    "active_global_sequencers",
    "cached_override_size",
    "cached_override_aspect_ratio",
    "cached_override_rendering",
    "cached_background_render",
    "cached_syphon_out_enabled",
    "track_syphon_output",
    "cached_selected_index",
    "timeline",
    "transition_state",
    "previous_module",
    "chain_crossfade_transition",
    "chain_crossfade_clock",
    "rendered3_d_transition_last_frame",
    "is_syncing_blend_select",
    "blend_select_sink",
    "chain_mixer",
    "_pending_fader_sweep_to",
    "_pending_fader_sweep_from",
    "fader_sweep_active",
    "fader_sweep_from",
    "fader_sweep_to",
    "fader_sweep_progress",
    "fader_sweep_clock",
    "momentary_button",
    "momentary_mode",
    "cached_momentary_mode",
    "scene_stores_chain_snapshot",
    "cached_high_precision_rendering",
    "last_eject_trigger_state",
    "last_cue_trigger_state",
    "chain_switch_evaluator",
    "random_picks",
    "show_chains",
    "cached_momentary_fader_value",
    "momentary_pressed_chain_index",
    "chain_triggers_held",
    "toggled_chain_pad",
    "active_chain_cache",
    "inspected_chain",
    "_render_inspected_chain",
    "active_chain_index_cache",
    "cached_feedback",
    "focus_first_effect",
    "_debug_opaque_pass_through",
    "autoplay"};
    for (std::string_view key : keys)
        if (key == text) return key;
    return std::nullopt;
}

std::string Track::transferText() const { return dumpJSON(encodeToJSON(*this)); }

std::shared_ptr<Track> Track::fromTransferText(std::string_view text) {
    if (text.size() > limits::maximumPastedTrackBytes) {
        logf("Track paste refused: %zu bytes is over the cap of %zu", text.size(), limits::maximumPastedTrackBytes);
        return nullptr;
    }
    try {
        return decodeFromBytes<std::shared_ptr<Track>>(text);
    } catch (const DecodingError& error) {
        logf("Track paste refused: %s", error.what());
        return nullptr;
    }
}

std::string Track::symbolName() const {
    const std::optional<TrackType>& type = trackType.get();
    if (!type) return "questionmark.circle";
    switch (*type) {
        case TrackType::effectBus: return "wand.and.stars.inverse";
        case TrackType::threeD:
        case TrackType::pointCloud3d: return "cube.fill";
        case TrackType::laser: return "bolt.fill";
        case TrackType::feedbackLoop: return "arrow.trianglehead.2.clockwise";
        case TrackType::lineOscillator: return "square.stack.3d.up";
        case TrackType::geometry: return "point.3.connected.trianglepath.dotted";
        default: break;
    }
    int64_t live = activeChainIndexCache.get();
    std::shared_ptr<Chain> chain;
    if (live >= 0 && live < static_cast<int64_t>(modules_.size())) chain = modules_[static_cast<size_t>(live)];
    if (!chain && !modules_.empty()) chain = modules_.front();
    if (!chain) return "square.stack.3d.up";
    for (const auto& slot : chain->videoEffects.get())
        if (slot)
            if (auto symbol = sourceSymbol(*slot)) return std::string(*symbol);
    return "square.stack.3d.up";
}

// MARK: types

bool Track::hasDefaultName() const {
    const std::string& current = name.get();
    if (const std::optional<TrackType>& type = trackType.get())
        if (isBaseWithOptionalNumber(current, defaultName(*type))) return true;
    return current == "New Track" || isBaseWithOptionalNumber(current, "Track");
}

void Track::applyTrackType(TrackType type) {
    TrackType current = currentTrackType(type);
    trackType = current;
    mixer_->blendMode = creationBlendMode(current);
    mixer_->refreshActiveBlendMode();
    mixer_->setBlackOut(creationBlackOut(current));
    color = creationColor(current);
    name = std::string(defaultName(current));
    applyTypeContent(current);
    writeRenderSide([current](Track& self) { self.cachedTrackType_ = current; });
    requestChainTransition(std::nullopt, true);
}

void Track::applyTypeContent(TrackType type) {
    std::shared_ptr<Chain> first = modules_.empty() ? nullptr : modules_.front();
    switch (type) {
        case TrackType::laser:
            if (first) first->laserOscillator = std::make_shared<OpaqueStoredForm>();
            break;
        case TrackType::feedbackLoop: ensureFirstChainFeedback(); break;
        case TrackType::geometry:
            if (first) first->ensureGenerator(TrackType::geometry);
            break;
        default: break;
    }
}

void Track::ensureFirstChainFeedback() {
    if (!modules_.empty() && modules_.front()) modules_.front()->isFeedback = true;
    FloatValue& amount = *feedback_->dryWet();
    if (renderSideShared_) {
        // A frame may be reading the amount: the render side takes the new value by the write
        // rule, while what the main thread reads and saves changes at once.
        amount.defaultValue = 0.4f;
        amount.setInputValue(0.4f);
        amount.setValue(0.4f);
    } else {
        amount.setDefaultValue(0.4f);
    }
}

// MARK: render side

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

// MARK: modulation slots

Track::Mods Track::modUsage(const std::vector<std::shared_ptr<VideoEffect>>& effects) {
    Mods mods;
    for (const auto& slot : effects) {
        if (!slot) continue;
        for (const auto& parameter : slot->mappableParameters())
            if (parameter) mods.markSource(parameter->map());
    }
    return mods;
}

Track::GlobalSequencers Track::sequencersForEffects(const std::vector<std::shared_ptr<VideoEffect>>& effects) {
    GlobalSequencers sequencers;
    for (const auto& slot : effects) {
        if (!slot) continue;
        for (const auto& parameter : slot->mappableParameters())
            if (parameter) sequencers.markSource(parameter->map());
    }
    return sequencers;
}

void Track::refreshActiveMods() {
    Mods mods = modUsage(lockedEffects_);
    mods.formUnion(modUsage(lockedPreEffects_));
    GlobalSequencers sequencers;
    for (const auto& chain : modules_) {
        if (!chain) continue;
        Mods chainMods = modUsage(chain->videoEffects.get());
        chainMods.formUnion(modUsage(chain->postFeedback.get()));
        chainMods.feedback = chain->isFeedback.get();
        chainMods.markSource(feedback_->dryWet()->map());
        chainMods.markSource(mixer_->dryWet()->map());
        mods.formUnion(chainMods);

        GlobalSequencers chainSequencers = sequencersForEffects(chain->videoEffects.get());
        chainSequencers.formUnion(sequencersForEffects(chain->postFeedback.get()));
        chainSequencers.markSource(feedback_->dryWet()->map());
        chainSequencers.markSource(mixer_->dryWet()->map());
        sequencers.formUnion(chainSequencers);
    }
    objectWillChange.emit();
    activeMods_ = mods;
    activeGlobalSequencers_ = sequencers;
}

// MARK: legacy macro migration

void Track::migrateLegacyMacroMappings() {
    for (const auto& chain : modules_) {
        if (!chain) continue;
        std::set<int64_t> modsInUse;
        for (const auto& slot : chain->videoEffects.get())
            if (slot)
                for (const auto& examined : examinedMappings(*slot))
                    if (auto number = legacyModNumber(examined.value->map())) modsInUse.insert(*number);
        if (modsInUse.empty()) continue;
        std::map<int64_t, int64_t> macroIndex;
        for (int64_t mod : modsInUse) macroIndex[mod] = static_cast<int64_t>(macroIndex.size());
        chain->enabledMacroCount = static_cast<int64_t>(modsInUse.size());
        std::map<int64_t, std::string> names;
        for (const auto& slot : chain->videoEffects.get()) {
            if (!slot) continue;
            for (const auto& examined : examinedMappings(*slot)) {
                auto number = legacyModNumber(examined.value->map());
                if (!number) continue;
                int64_t index = macroIndex[*number];
                examined.value->setMap(freshMacroMapping(ParameterSource::chainMacro, index));
                names.try_emplace(index, examined.name);
            }
        }
        const auto& macros = chain->macros.get();
        for (const auto& [index, macroName] : names)
            if (index < static_cast<int64_t>(macros.size()) && macros[static_cast<size_t>(index)])
                macros[static_cast<size_t>(index)]->name = macroName;
    }

    std::vector<std::shared_ptr<VideoEffect>> slots = lockedEffects_;
    slots.insert(slots.end(), lockedPreEffects_.begin(), lockedPreEffects_.end());
    auto trackMacroNumber = [](const std::optional<ParameterSourceData>& map) -> std::optional<int64_t> {
        if (!map) return std::nullopt;
        if (map->source == ParameterSource::chainMacro) return map->channel + 1;
        return legacyModNumber(map);
    };
    std::set<int64_t> numbers;
    for (const auto& slot : slots)
        if (slot)
            for (const auto& examined : examinedMappings(*slot))
                if (auto number = trackMacroNumber(examined.value->map())) numbers.insert(*number);
    if (numbers.empty()) return;
    std::map<int64_t, int64_t> macroIndex;
    for (int64_t number : numbers) macroIndex[number] = static_cast<int64_t>(macroIndex.size());
    setEnabledMacroCount(static_cast<int64_t>(numbers.size()));
    std::map<int64_t, std::string> names;
    for (const auto& slot : slots) {
        if (!slot) continue;
        for (const auto& examined : examinedMappings(*slot)) {
            auto number = trackMacroNumber(examined.value->map());
            if (!number) continue;
            int64_t index = macroIndex[*number];
            examined.value->setMap(freshMacroMapping(ParameterSource::trackMacro, index));
            names.try_emplace(index, examined.name);
        }
    }
    for (const auto& [index, macroName] : names)
        if (index < static_cast<int64_t>(macros_.size()) && macros_[static_cast<size_t>(index)])
            macros_[static_cast<size_t>(index)]->name = macroName;
}

void Track::migrateLegacyModValues(const std::shared_ptr<FloatValue>& mod1, const std::shared_ptr<FloatValue>& mod2,
                                   const std::shared_ptr<FloatValue>& mod3) {
    if (!mod1 && !mod2 && !mod3) return;
    const std::array<float, 3> legacy{mod1 ? mod1->inputValue() : 0.5f, mod2 ? mod2->inputValue() : 0.5f,
                                      mod3 ? mod3->inputValue() : 0.5f};
    for (const auto& chain : modules_) {
        if (!chain || chain->enabledMacroCount.get() < 1) continue;
        int64_t count = chain->enabledMacroCount.get();
        if (static_cast<int64_t>(chain->macros->size()) < count) {
            chain->enabledMacroCount = 0;
            chain->enabledMacroCount = count;
        }
        const auto& macros = chain->macros.get();
        for (size_t k = 0; k < legacy.size(); ++k) {
            if (k >= macros.size() || !macros[k]) continue;
            // Written at once, render cache included: nothing renders the track yet.
            if (const auto& value = macros[k]->value.get()) value->applyValue(legacy[k]);
        }
    }
}

// MARK: chain switching

namespace {

bool isPosition(int index, size_t count) { return index >= 0 && static_cast<size_t>(index) < count; }

// The n-th crossfade curve eases like the n-th slot easing.
SlotEasing slotEasing(Track::CrossfadeCurve curve) {
    return allSlotEasings[static_cast<size_t>(curve)];
}

void pingMIDI() { NotificationCenter::defaultCenter().post("PingMIDIUpdate"); }

bool sameObject(const std::shared_ptr<OpaqueStoredForm>& a, const std::shared_ptr<OpaqueStoredForm>& b) {
    if (!a || !b) return false;
    if (a == b) return true;
    auto id = a->identifier();
    return id && id == b->identifier();
}

std::string objectName(const OpaqueStoredForm& object) {
    const nlohmann::json& stored = object.json();
    auto found = stored.find("name");
    return found != stored.end() && found->is_string() ? found->get<std::string>() : std::string();
}

void insertScene3DObject(Chain& chain, std::shared_ptr<OpaqueStoredForm> object, size_t index) {
    Chain::ObjectList objects = chain.scene3DObjects.get();
    index = std::min(index, objects.size());
    objects.insert(objects.begin() + static_cast<std::ptrdiff_t>(index), std::move(object));
    chain.scene3DObjects = std::move(objects);
}

void removeScene3DObjects(Chain& chain, const std::shared_ptr<OpaqueStoredForm>& object) {
    Chain::ObjectList objects = chain.scene3DObjects.get();
    std::erase_if(objects, [&](const auto& entry) { return sameObject(entry, object); });
    chain.scene3DObjects = std::move(objects);
}

}  // namespace

namespace {

// The label analytics events carry for a track's type.
std::string analyticsTypeLabel(const std::optional<TrackType>& type) {
    return type ? std::string(defaultName(*type)) : std::string("unknown");
}

}  // namespace

std::shared_ptr<Chain> Track::activeChainOnMain() const {
    int64_t index = activeChainIndexCache.get();
    if (index < 0 || static_cast<uint64_t>(index) >= modules_.size()) return nullptr;
    return modules_[static_cast<size_t>(index)];
}

void Track::activeChainIndexDidSet(int oldIndex) {
    int newIndex = activeChainIndex_;
    requestChainTransition(oldIndex, false);
    bool changed = oldIndex != newIndex;
    // The timeline's chain lane is told of switches once the timeline is loaded here.
    bool follow = changed && shouldInspectionFollow(oldIndex);
    MainQueue::async([weak = weak_from_this(), changed, follow] {
        if (auto self = weak.lock())
            self->chainSwitchFollowUp(changed, follow);
        else if (changed)
            AnalyticsManager::shared().track(AnalyticsEvent::chainSwitched(analyticsTypeLabel(std::nullopt)));
    });
}

void Track::chainSwitchFollowUp(bool changed, bool follow) {
    rebuildMacros(false);
    if (!changed) return;
    if (follow) inspectLiveChain();
    AnalyticsManager::shared().track(AnalyticsEvent::chainSwitched(analyticsTypeLabel(trackType.get())));
}

bool Track::shouldInspectionFollow(int oldIndex) const {
    const auto& inspected = inspectedChain.get();
    if (!inspected) return true;
    if (!isPosition(oldIndex, modules_.size())) return false;
    const auto& old = modules_[static_cast<size_t>(oldIndex)];
    return old && old->id == inspected->id;
}

void Track::inspectLiveChain() {
    if (!isPosition(activeChainIndex_, modules_.size())) return;
    const auto& live = modules_[static_cast<size_t>(activeChainIndex_)];
    if (!live) return;
    const auto& inspected = inspectedChain.get();
    if (inspected && inspected->id == live->id) return;
    logLine("[CHAINSLOT-DEBUG-FOLLOW] track=" + name.get() + " inspection follows live chain -> slot " +
            std::to_string(activeChainIndex_));
    inspectedChain = live;
}

void Track::requestChainTransition(std::optional<int> previousIndex, bool followCache) {
    std::weak_ptr<Chain> previous;
    if (previousIndex && isPosition(*previousIndex, modules_.size()))
        previous = modules_[static_cast<size_t>(*previousIndex)];
    // The index as it is now: a later switch posts a set-up of its own.
    int index = activeChainIndex_;
    writeRenderSide([index, previous, followCache](Track& self) {
        self.applyChainTransition(index, previous.lock(), followCache);
    });
}

void Track::applyChainTransition(int index, const std::shared_ptr<Chain>& previous, bool followCache,
                                 bool allowCrossfade) {
    cachedSelectedIndex_ = index;
    if (!isPosition(index, cachedModules_.size()) || !cachedModules_[static_cast<size_t>(index)]) {
        activeChainCache_.reset();
        transitionState = TransitionState::idle;
        previousModule.reset();
        if (previous) previous->stop();
        return;
    }
    std::shared_ptr<Chain> live = cachedModules_[static_cast<size_t>(index)];
    cachedLaserOscillator_ = live->cachedLaserOscillator();
    bool crossfade =
        allowCrossfade && previous && crossfadeEnabled_->cachedRenderValue() && previous != live && isRunning;
    if (crossfade) {
        previousModule = previous;
        activeChainCache_ = live;
        transitionState = TransitionState::crossfading;
        chainCrossfadeTransition = SlotTransition{chainCrossfadeDuration(), slotEasing(cachedCrossfadeCurve_), 0};
        chainCrossfadeClock.lastTime = RenderClock::now();
        live->start();
    } else {
        activeChainCache_ = live;
        transitionState = TransitionState::idle;
        previousModule.reset();
        // Stopping the live chain itself restarts it below.
        if (previous) previous->stop();
        if (isRunning) live->start();
    }
    MainQueue::async([weak = weak_from_this(), followCache] {
        if (auto self = weak.lock(); self && followCache) self->activeChainIndexCache = self->activeChainIndex_;
        pingMIDI();
    });
}

double Track::chainCrossfadeDuration() const {
    double duration = crossfadeDurationInput_->isMappedOnRenderThread()
                          ? 0.05 + 4.95 * static_cast<double>(crossfadeDurationInput_->renderedValue())
                          : static_cast<double>(cachedCrossfadeDuration_);
    return std::max(0.01, duration);
}

namespace {

void pickChain(Track& track, int index) {
    track.setActiveChainIndex(index);
    track.activeChainIndexCache = index;
}

}  // namespace

void Track::selectPreviousChain() {
    int count = static_cast<int>(modules_.size());
    if (count == 0) return;
    int index = activeChainIndex_ - 1;
    pickChain(*this, index < 0 ? count - 1 : index);
}

void Track::selectNextChain() {
    int count = static_cast<int>(modules_.size());
    if (count == 0) return;
    int index = activeChainIndex_ + 1;
    pickChain(*this, index < count ? index : 0);
}

void Track::selectFirstChain() {
    if (modules_.empty()) return;
    pickChain(*this, 0);
}

void Track::selectRandomChain() {
    // Also called from a frame: the chain list is read only in the main-queue task.
    MainQueue::async([weak = weak_from_this()] {
        auto self = weak.lock();
        if (!self) return;
        const auto count = static_cast<int64_t>(self->modules_.size());
        const int64_t live = self->activeChainIndex_;
        const bool hasLive = live >= 0 && live < count;
        if (count < (hasLive ? 2 : 1)) return;
        uint64_t seed = self->randomTrigger_->id().firstEightBytes();
        // With no live chain every chain is a candidate: one past the end stands for the chain
        // to leave out, and it is never picked.
        int64_t index = hasLive ? self->randomPicks.pickOtherIndex(count, live, seed)
                                : self->randomPicks.pickOtherIndex(count + 1, count, seed);
        pickChain(*self, static_cast<int>(index));
    });
}

void Track::performSlotSwitch(SlotSwitchRequest request) {
    auto weak = weak_from_this();
    switch (request.kind) {
        case SlotSwitchRequest::Kind::slot:
            MainQueue::async([weak, index = request.index] {
                if (auto self = weak.lock(); self && index >= 0 && index <= INT32_MAX)
                    self->selectChain(static_cast<int>(index));
            });
            break;
        case SlotSwitchRequest::Kind::next:
            MainQueue::async([weak] {
                if (auto self = weak.lock()) self->selectNextChain();
            });
            break;
        case SlotSwitchRequest::Kind::previous:
            MainQueue::async([weak] {
                if (auto self = weak.lock()) self->selectPreviousChain();
            });
            break;
        case SlotSwitchRequest::Kind::random: selectRandomChain(); break;
    }
}

void Track::reloadChain(int index, UndoManager* undoManager) {
    bool wasUnloaded = activeChainIndexCache.get() == -1;
    // Run inside the undo so that the step registered here becomes the redo.
    UndoManager::registerUndoAction(
        "Load Chain",
        [self = shared_from_this(), wasUnloaded, undoManager] {
            if (wasUnloaded)
                self->unloadChain(undoManager);
            else
                self->reloadChain(self->activeChainIndex_, undoManager);
        },
        undoManager, this);
    selectChain(index);
}

// MARK: chain list editing

std::shared_ptr<Chain> Track::newChain(bool select, UndoManager* undoManager) {
    auto chain = Chain::create();
    if (const auto& type = trackType.get()) {
        chain->ensureGenerator(*type);
        if (*type == TrackType::feedbackLoop) chain->isFeedback = true;
    }
    addChain(chain, select, undoManager);
    chain->migrateLegacyModMappings();
    AnalyticsManager::shared().track(AnalyticsEvent::chainCreated());
    return chain;
}

void Track::addChain(std::shared_ptr<Chain> chain, bool select, UndoManager* undoManager) {
    if (!chain) return;
    UndoManager::registerUndoAction(
        "Add Chain", [self = shared_from_this(), chain, undoManager] { self->removeChain(chain, undoManager); },
        undoManager, this);
    chain->parentTrack = weak_from_this();
    auto list = modules_;
    list.push_back(chain);
    setModules(std::move(list));
    if (!trackType.get())
        if (auto suggested = suggestedTrackType(*chain)) applyTrackType(*suggested);
    chain->migrateLegacyModMappings();
    if (select) {
        int last = static_cast<int>(modules_.size()) - 1;
        setActiveChainIndex(last);
        activeChainIndexCache = last;
        inspectedChain = chain;
    }
    pingMIDI();
}

void Track::duplicateChain(const std::shared_ptr<Chain>& chainRef, UndoManager* undoManager, Project* project) {
    // Held here: the argument may be an element of the list replaced below.
    std::shared_ptr<Chain> chain = chainRef;
    if (!chain) return;
    auto copy = chain->deepCopy();
    if (!copy) return;
    copy->name = chain->name.get() + " (copy)";
    UndoManager::registerUndoAction(
        "Duplicate Chain", [self = shared_from_this(), copy, undoManager] { self->removeChain(copy, undoManager); },
        undoManager, this);
    auto list = modules_;
    list.push_back(copy);
    setModules(std::move(list));
    setActiveChainIndex(static_cast<int>(modules_.size()) - 1);
    if (project) project->copyChainMappings(*chain, *copy);
    pingMIDI();
    AnalyticsManager::shared().track(AnalyticsEvent::chainDuplicated(analyticsTypeLabel(trackType.get())));
}

void Track::registerRemoveChainUndo(const std::shared_ptr<Chain>& chain, int index, int previousLiveIndex,
                                    UndoManager* undoManager) {
    UndoManager::registerUndoAction(
        "Remove Chain",
        [self = shared_from_this(), chain, index, previousLiveIndex, undoManager] {
            self->reinsertChain(chain, index, previousLiveIndex, undoManager);
        },
        undoManager, this);
}

bool Track::detachChain(const std::shared_ptr<Chain>& chain, UndoManager* undoManager) {
    if (!chain) return false;
    auto found = std::find_if(modules_.begin(), modules_.end(),
                              [&](const auto& entry) { return entry && entry->id == chain->id; });
    if (found == modules_.end()) return false;
    int position = static_cast<int>(found - modules_.begin());
    int oldIndex = activeChainIndex_;
    if (undoManager) registerRemoveChainUndo(*found, position, oldIndex, undoManager);
    auto list = modules_;
    list.erase(list.begin() + position);
    // The live chain stays live where it moved to; when it is the one removed, the chain that
    // takes its place (or the new last one) goes live.
    int newIndex = oldIndex;
    if (oldIndex > position)
        newIndex = oldIndex - 1;
    else if (oldIndex == position)
        newIndex = list.empty() ? -1 : std::min(oldIndex, static_cast<int>(list.size()) - 1);
    replaceModules(std::move(list), newIndex);
    pingMIDI();
    return true;
}

void Track::removeChain(const std::shared_ptr<Chain>& chainRef, UndoManager* undoManager) {
    // Held here: the argument may be an element of the list the removal replaces.
    std::shared_ptr<Chain> chain = chainRef;
    if (!detachChain(chain, undoManager)) return;
    // Nothing can bring it back: its GPU resources go now.
    if (!undoManager) chain->tearDown();
    AnalyticsManager::shared().track(AnalyticsEvent::chainDeleted(analyticsTypeLabel(trackType.get())));
}

void Track::moveChain(int from, int to, UndoManager* undoManager) {
    if (from == to || !isPosition(from, modules_.size()) || !isPosition(to, modules_.size())) return;
    UndoManager::registerUndoAction(
        "Move Chain", [self = shared_from_this(), from, to, undoManager] { self->moveChain(to, from, undoManager); },
        undoManager, this);
    moveChainOffsets(static_cast<size_t>(from), static_cast<size_t>(to > from ? to + 1 : to));
}

void Track::moveChainOffsets(size_t from, size_t to) {
    auto list = modules_;
    if (from >= list.size()) return;
    to = std::min(to, list.size());
    auto moved = list[from];
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(to), moved);
    list.erase(list.begin() + static_cast<std::ptrdiff_t>(to <= from ? from + 1 : from));
    // The live index follows the live chain to its new place.
    int liveIndex = activeChainIndex_;
    if (isPosition(liveIndex, modules_.size())) {
        const auto& live = modules_[static_cast<size_t>(liveIndex)];
        auto at = std::find(list.begin(), list.end(), live);
        liveIndex = static_cast<int>(at - list.begin());
    }
    replaceModules(std::move(list), liveIndex);
}

void Track::replaceModules(std::vector<std::shared_ptr<Chain>> list, int liveIndex) {
    std::shared_ptr<Chain> oldLive =
        isPosition(activeChainIndex_, modules_.size()) ? modules_[static_cast<size_t>(activeChainIndex_)] : nullptr;
    std::shared_ptr<Chain> oldCached = activeChainOnMain();
    std::shared_ptr<Chain> newLive = isPosition(liveIndex, list.size()) ? list[static_cast<size_t>(liveIndex)] : nullptr;
    bool switched = oldLive != newLive;
    objectWillChange.emit();
    modules_ = list;
    activeChainIndex_ = liveIndex;
    // List and index land in one write, so no frame pairs the new list with the old index.
    writeRenderSide([list = std::move(list), liveIndex, previous = switched ? oldLive : nullptr](Track& self) mutable {
        self.cachedModules_.swap(list);
        MainQueue::async([old = std::move(list)] {});
        auto fading = self.previousModule.lock();
        if (fading && std::find(self.cachedModules_.begin(), self.cachedModules_.end(), fading) ==
                          self.cachedModules_.end()) {
            // A chain fading out that left the list is not seen again.
            self.previousModule.reset();
            self.transitionState = TransitionState::idle;
            if (fading != self.activeChainCache_.lock()) fading->stop();
        }
        if (previous)
            self.applyChainTransition(liveIndex, previous, false, false);
        else
            self.cachedSelectedIndex_ = liveIndex;
    });
    pingMIDI();
    for (const auto& chain : modules_) {
        if (!chain) continue;
        chain->parentTrack = weak_from_this();
        chain->trackId = id;
    }
    if (switched) {
        const auto& inspected = inspectedChain.get();
        bool follow = !inspected || (oldLive && oldLive->id == inspected->id);
        MainQueue::async([weak = weak_from_this(), follow] {
            if (auto self = weak.lock())
                self->chainSwitchFollowUp(true, follow);
            else
                AnalyticsManager::shared().track(AnalyticsEvent::chainSwitched(analyticsTypeLabel(std::nullopt)));
        });
    }
    // The interface index follows the chain it showed, or the live one when that chain left.
    int cacheIndex = liveIndex;
    if (oldCached) {
        auto at = std::find(modules_.begin(), modules_.end(), oldCached);
        if (at != modules_.end()) cacheIndex = static_cast<int>(at - modules_.begin());
    }
    activeChainIndexCache = cacheIndex;
}

int Track::clampChainIndex(int index) const {
    if (modules_.empty() || index == -1) return -1;
    return std::clamp(index, 0, static_cast<int>(modules_.size()) - 1);
}

void Track::reinsertChain(std::shared_ptr<Chain> chain, int index, int previousLiveIndex, UndoManager* undoManager) {
    if (!chain) return;
    UndoManager::registerUndoAction(
        "Add Chain", [self = shared_from_this(), chain, undoManager] { self->removeChain(chain, undoManager); },
        undoManager, this);
    auto list = modules_;
    size_t position = std::min(static_cast<size_t>(std::max(index, 0)), list.size());
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(position), chain);
    int liveIndex = std::min(static_cast<int>(list.size()) - 1, previousLiveIndex);
    replaceModules(std::move(list), liveIndex);
    pingMIDI();
}

void Track::selectChain(int index) {
    if (!isPosition(index, modules_.size())) return;
    if (index == activeChainIndex_) {
        requestChainTransition(index, false);
        return;
    }
    pickChain(*this, index);
}

void Track::unloadChain(UndoManager* undoManager) {
    if (activeChainIndex_ == -1) return;
    int old = activeChainIndex_;
    UndoManager::registerUndoAction(
        "Unload Chain", [self = shared_from_this(), old, undoManager] { self->reloadChain(old, undoManager); },
        undoManager, this);
    setActiveChainIndex(-1);
    activeChainIndexCache = -1;
    pingMIDI();
}

void Track::appendDroppedChain(std::shared_ptr<Chain> chain, UndoManager* undoManager) {
    if (!chain) return;
    UndoManager::registerUndoAction(
        "Add Chain", [self = shared_from_this(), chain, undoManager] { self->removeChain(chain, undoManager); },
        undoManager, this);
    chain->trackId = id;
    chain->isExpanded = true;
    auto list = modules_;
    list.push_back(chain);
    setModules(std::move(list));
    if (modules_.size() == 1) {
        setActiveChainIndex(0);
        activeChainIndexCache = 0;
    }
    pingMIDI();
}

void Track::rebuildMacros(bool force) {
    auto chain = activeChainOnMain();
    if (!chain) {
        macroParameters = std::vector<MacroParameter>{};
        return;
    }
    bool feedbackMapped = feedback_->dryWet()->map().has_value();
    bool preFX = isPreFXEnabled_->isOn();
    bool postFX = isPostFXEnabled_->isOn();
    if (!force && lastChainID == chain->id && lastChainMacroCount == chain->enabledMacroCount.get() &&
        lastFeedbackState == chain->isFeedback.get() && lastFeedbackMapped == feedbackMapped &&
        lastTrackMacroCount == enabledMacroCount_ && lastPreFXState == preFX && lastPostFXState == postFX)
        return;

    std::vector<MacroParameter> list;
    if (postFX || preFX) {
        size_t count = std::min(macros_.size(), static_cast<size_t>(std::max<int64_t>(enabledMacroCount_, 0)));
        for (size_t index = 0; index < count; ++index)
            if (const auto& macro = macros_[index]) list.push_back({macro->value(), macro->name.get()});
    }
    if (chain->isFeedback.get() && !feedbackMapped) list.push_back({feedback_->dryWet(), "Feedback"});
    const auto& chainMacros = chain->macros.get();
    size_t count =
        std::min(chainMacros.size(), static_cast<size_t>(std::max<int64_t>(chain->enabledMacroCount.get(), 0)));
    for (size_t index = 0; index < count; ++index)
        if (const auto& macro = chainMacros[index]) list.push_back({macro->value.get(), macro->name.get()});
    macroParameters = std::move(list);

    lastChainID = chain->id;
    lastChainMacroCount = chain->enabledMacroCount.get();
    lastFeedbackState = chain->isFeedback.get();
    lastFeedbackMapped = feedbackMapped;
    lastTrackMacroCount = enabledMacroCount_;
    lastPreFXState = preFX;
    lastPostFXState = postFX;
}

bool Track::removeEffect(const std::shared_ptr<VideoEffect>& effect) {
    if (!effect) return false;
    bool removedFromChain = false;
    for (const auto& chain : std::vector<std::shared_ptr<Chain>>(modules_)) {
        if (!chain) continue;
        auto holder = chain->chainContainingEffect(effect->id);
        if (!holder) continue;
        for (Chain::RenderList list :
             {Chain::RenderList::videoEffects, Chain::RenderList::preFeedback, Chain::RenderList::postFeedback}) {
            const Chain::EffectList& effects = list == Chain::RenderList::videoEffects  ? holder->videoEffects.get()
                                               : list == Chain::RenderList::preFeedback ? holder->preFeedback.get()
                                                                                        : holder->postFeedback.get();
            bool holds = std::any_of(effects.begin(), effects.end(),
                                     [&](const auto& slot) { return slot && slot->id == effect->id; });
            if (!holds) continue;
            holder->removeEffectFromList(list, effect);
            removedFromChain = true;
            break;
        }
    }
    if (removedFromChain) effect->stop();
    bool found = removedFromChain;
    auto withoutEffect = [&](const std::vector<std::shared_ptr<VideoEffect>>& slots) {
        std::vector<std::shared_ptr<VideoEffect>> kept;
        for (const auto& slot : slots)
            if (!slot || slot->id != effect->id) kept.push_back(slot);
        return kept;
    };
    if (auto kept = withoutEffect(lockedEffects_); kept.size() != lockedEffects_.size()) {
        setLockedEffects(std::move(kept));
        found = true;
    }
    if (auto kept = withoutEffect(lockedPreEffects_); kept.size() != lockedPreEffects_.size()) {
        setLockedPreEffects(std::move(kept));
        found = true;
    }
    return found;
}

void Track::setRunning(bool running) {
    // The frame reads and writes the flag and starts and stops the live chain itself, so both
    // change by the render-side write rule.
    writeRenderSide([running](Track& self) {
        self.isRunning = running;
        std::shared_ptr<Chain> chain = self.activeChainCache_.lock();
        if (!chain) return;
        if (running)
            chain->start();
        else
            chain->stop();
    });
}

void Track::regenerateIDs() {
    id = UUID::random();
    for (const auto& chain : modules_)
        if (chain) chain->regenerateIDs();
    for (const auto& slot : lockedEffects_)
        if (slot) slot->regenerateIDs();
    for (const auto& slot : lockedPreEffects_)
        if (slot) slot->regenerateIDs();
    if (const auto& select = crossfadeBlendSelect.get()) select->replaceId(UUID::random());
    for (const auto& entry : TrackIndexEntries::entries(TrackIndexEntries::fieldsOf(*this), ""))
        if (entry.reassignId) entry.reassignId();
}

void Track::takeContents(Track& source) {
    if (&source == this) return;
    name = source.name.get();
    color = source.color.get();
    colorNuance = source.colorNuance.get();
    trackType = source.trackType.get();
    setOverrideRendering(source.overrideRendering_);
    setOverrideAspectRatio(source.overrideAspectRatio_);
    setOverrideRenderSize(source.overrideRenderSize_);
    setBackgroundRender(source.backgroundRender_);
    setSyphonOutEnabled(source.syphonOutEnabled_);
    setCrossfadeBlendMode(source.crossfadeBlendMode_);
    setMomentaryMode(source.momentaryMode_);
    setOutputMapping(source.outputMapping_);

    crossfadeDuration = source.crossfadeDuration.get();
    crossfadeCurve = source.crossfadeCurve.get();
    // The render thread reads these members while a frame runs: they change under the render
    // lock (the frame's own, inside one), never beside a frame.
    auto share = [&] {
        isMasterTrack = source.isMasterTrack;
        trackAutoPlay_ = source.trackAutoPlay_;
        isPreFXEnabled_ = source.isPreFXEnabled_;
        isPostFXEnabled_ = source.isPostFXEnabled_;
        crossfadeEnabled_ = source.crossfadeEnabled_;
        isMuted_ = source.isMuted_;
        isSoloed_ = source.isSoloed_;
    };
    objectWillChange.emit();
    if (isInRenderPass()) {
        share();
    } else {
        std::lock_guard lock(renderMutex());
        share();
    }
    trackAutoPlay_->setDelegate(weak_from_this());
    // The mixer's black-out switch belongs to the mixer: its state is taken, not the object.
    mixer_->setBlackOut(source.mixer_->blackOut()->isOn());
    fader_->copyState(*source.fader_);
    chainSelect_->copyState(*source.chainSelect_);
    crossfadeDurationInput_->copyState(*source.crossfadeDurationInput_);
    mixer_->dryWet()->copyState(*source.mixer_->dryWet());
    feedback_->copyState(*source.feedback_);
    mixer_->blendMode = source.mixer_->blendMode.get();
    mixer_->refreshActiveBlendMode();

    setModules(source.modules_);
    if (const auto& inspected = inspectedChain.get()) {
        auto same = std::find_if(modules_.begin(), modules_.end(),
                                 [&](const auto& chain) { return chain && chain->id == inspected->id; });
        inspectedChain = same == modules_.end() ? nullptr : *same;
    }
    setLockedEffects(source.lockedEffects_);
    setLockedPreEffects(source.lockedPreEffects_);
    setMacros(source.macros_);
    setEnabledMacroCount(source.enabledMacroCount_);
    setActiveChainIndex(source.activeChainIndex_);
    // 3-D objects are kept as their stored forms: there is no point-cloud renderer to hand over.
    completeSetup();
}

void Track::applyChainPreset(const ChainPreset& preset) {
    auto copy = preset.chain()->deepCopy();
    if (!copy) return;
    copy->sourcePresetId = preset.chain()->id;
    feedback_->dryWet()->setValue(preset.isFeedback.get() ? 0.6f : 0.0f);
    if (auto live = activeChainOnMain()) live->tearDown();
    copy->parentTrack = weak_from_this();
    setModules({copy});
    // The copy is the one chain and goes live: the index names it on both sides, so neither
    // side points past the list.
    objectWillChange.emit();
    activeChainIndex_ = 0;
    if (!trackType.get()) {
        if (preset.chainTrackType)
            applyTrackType(currentTrackType(*preset.chainTrackType));
        else if (auto suggested = suggestedTrackType(*copy))
            applyTrackType(*suggested);
        else
            applyTrackType(preset.resolvedTrackType());
    }
    setLockedEffects(preset.lockedEffects);
    writeRenderSide([copy](Track& self) {
        auto old = self.activeChainCache_.lock();
        auto fading = self.previousModule.lock();
        // The chains the copy replaces are no longer seen.
        if (old && old != copy) old->stop();
        if (fading && fading != copy) fading->stop();
        self.previousModule.reset();
        self.transitionState = TransitionState::idle;
        self.activeChainCache_ = copy;
        self.cachedSelectedIndex_ = 0;
        self.cachedLaserOscillator_ = copy->cachedLaserOscillator();
        // Started where the live chain is switched, so its running state has one writer.
        copy->start();
    });
    activeChainIndexCache = 0;
}

void Track::tearDown() {
    for (const auto& chain : modules_)
        if (chain) chain->tearDown();
}

std::optional<size_t> Track::firstEmptySlotIndex(const std::vector<std::shared_ptr<VideoEffect>>& effects) {
    for (size_t index = 0; index < effects.size(); ++index)
        if (effects[index] && effects[index]->renderer.get().isEmpty()) return index;
    return std::nullopt;
}

// MARK: 3-D objects

std::shared_ptr<Chain> Track::target3DChain() const {
    if (const auto& inspected = inspectedChain.get())
        for (const auto& chain : modules_)
            if (chain && chain->id == inspected->id) return chain;
    return activeChainOnMain();
}

void Track::insert3DObject(std::shared_ptr<OpaqueStoredForm> object, const std::shared_ptr<OpaqueStoredForm>& anchor,
                           const std::string& undoName, UndoManager* undoManager) {
    if (!object || trackType.get() != TrackType::threeD) return;
    auto chain = target3DChain();
    if (!chain) return;
    const auto& objects = chain->scene3DObjects.get();
    size_t index = objects.size();
    if (anchor) {
        auto found = std::find_if(objects.begin(), objects.end(), [&](const auto& entry) { return sameObject(entry, anchor); });
        if (found != objects.end()) index = static_cast<size_t>(found - objects.begin()) + 1;
    }
    UndoManager::registerUndoAction(
        undoName, [self = shared_from_this(), object, undoManager] { self->remove3DObject(object, undoManager); },
        undoManager, this);
    insertScene3DObject(*chain, std::move(object), index);
    objectWillChange.emit();
}

std::shared_ptr<OpaqueStoredForm> Track::duplicate3DObject(const std::shared_ptr<OpaqueStoredForm>& object,
                                                           UndoManager* undoManager) {
    if (!object || !object->isObject()) return nullptr;
    auto copy = std::make_shared<OpaqueStoredForm>(*object);
    std::map<UUID, UUID> replacements;
    copy->refreshIdentifiers(replacements);
    copy->rewriteReferences(replacements);
    std::string copyName = objectName(*object) + " Copy";
    copy->edit([&](nlohmann::json& stored) { stored["name"] = copyName; });
    insert3DObject(copy, object, "Duplicate 3D Object", undoManager);
    return copy;
}

void Track::remove3DObject(const std::shared_ptr<OpaqueStoredForm>& object, UndoManager* undoManager) {
    if (!object) return;
    std::shared_ptr<Chain> owner;
    size_t index = 0;
    for (const auto& chain : modules_) {
        if (!chain) continue;
        const auto& objects = chain->scene3DObjects.get();
        auto found = std::find_if(objects.begin(), objects.end(), [&](const auto& entry) { return sameObject(entry, object); });
        if (found == objects.end()) continue;
        owner = chain;
        index = static_cast<size_t>(found - objects.begin());
        break;
    }
    if (!owner) {
        logLine("[3DEDIT-DEBUG-REMOVE] " + objectName(*object) + " not found in any chain of " + name.get());
        return;
    }
    bool playing = activeChainOnMain() == owner;
    logLine("[3DEDIT-DEBUG-REMOVE] " + objectName(*object) + " from '" + owner->name.get() +
            "' playing=" + (playing ? "true" : "false"));
    if (undoManager) {
        UndoManager::registerUndoAction(
            "Remove 3D Object",
            [self = shared_from_this(), owner, object, index, undoManager] {
                insertScene3DObject(*owner, object, index);
                UndoManager::registerUndoAction(
                    "Remove 3D Object", [self, object, undoManager] { self->remove3DObject(object, undoManager); },
                    undoManager, self.get());
                self->objectWillChange.emit();
            },
            undoManager, this);
    }
    removeScene3DObjects(*owner, object);
    objectWillChange.emit();
}

float Track::chainLevel(const Chain* chain) const {
    float fader = fader_->renderedValue();
    if (owningProject.expired()) return std::max(0.0f, fader);
    if (!isMasterTrack) {
        if (isMuted_->cachedRenderValue()) return 0;
        // Other tracks' solo waits on a render-side copy of the project's track list.
    }
    float level = std::clamp(fader, 0.0f, 1.0f);
    if (transitionState != TransitionState::crossfading || !chain) return level;
    auto previous = previousModule.lock();
    auto active = activeChainCache_.lock();
    if (!previous || previous == active) return level;
    float eased = chainCrossfadeTransition.duration > 0 ? std::clamp(chainCrossfadeTransition.easedFraction(), 0.0f, 1.0f)
                                                        : 1.0f;
    if (chain == previous.get()) return level * (1 - eased);
    if (chain == active.get()) return level * eased;
    return level;
}

// MARK: auto-play

void Track::autoPlayNext() {
    MainQueue::async([weak = weak_from_this()] {
        if (auto self = weak.lock()) self->selectNextChain();
    });
}

void Track::autoPlayReset() {
    MainQueue::async([weak = weak_from_this()] {
        if (auto self = weak.lock()) self->selectFirstChain();
    });
}

// MARK: stored form

std::shared_ptr<Track> Track::decode(const Decoder& decoder) {
    auto wrongType = [&decoder] { return DecodingError::typeMismatch("Track", decoder, "Wrong type for Track"); };
    KeyedDecodingContainer container = decoder.container();
    auto track = std::make_shared<Track>(Token{});
    auto required = [&](auto read) {
        try {
            read();
        } catch (const DecodingError&) {
            throw wrongType();
        }
    };

    required([&] {
        if (auto stored = container.decodeIfPresent<UUID>("id")) track->id = *stored;
    });
    TrackDecodeDepthScope depth;
    required([&] {
        // The chain list is required; a chain in it that cannot be read is left out.
        auto chains = decodeEachIfPresent<std::shared_ptr<Chain>>(container, "modules", limits::maximumTrackChains);
        track->modules_ = chains ? std::move(*chains) : container.decode<std::vector<std::shared_ptr<Chain>>>("modules");
    });
    depth.end();
    required([&] {
        if (auto stored = container.decodeIfPresent<std::shared_ptr<ISFMixer>>("mixer")) track->mixer_ = *stored;
        if (auto stored = container.decodeIfPresent<std::shared_ptr<ISFFeedback>>("feedback")) track->setFeedback(*stored);
        if (auto stored = container.decodeIfPresent<std::shared_ptr<TrackMapping>>("output_mapping"))
            track->setOutputMapping(*stored);
    });

    if (auto player = container.decodeLeniently<std::shared_ptr<AutoPlayer>>("track_auto_play"); player && *player) {
        track->trackAutoPlay_ = *player;
    } else {
        AutoPlayer::Playback playback = AutoPlayer::Playback::none;
        if (auto raw = container.decodeLeniently<std::string>("autoplay"))
            playback = AutoPlayer::playbackFromRawValue(*raw).value_or(AutoPlayer::Playback::none);
        track->trackAutoPlay_ = AutoPlayer::create(playback);
    }

    auto mod1 = container.decodeLeniently<std::shared_ptr<FloatValue>>("mod1").value_or(nullptr);
    auto mod2 = container.decodeLeniently<std::shared_ptr<FloatValue>>("mod2").value_or(nullptr);
    auto mod3 = container.decodeLeniently<std::shared_ptr<FloatValue>>("mod3").value_or(nullptr);

    required([&] {
        if (auto stored = container.decodeIfPresent<TrackColor>("color")) track->color = *stored;
        if (auto stored = container.decodeIfPresent<std::shared_ptr<FloatValue>>("fader")) track->fader_ = *stored;
        if (auto stored = container.decodeIfPresent<std::string>("name")) track->name = *stored;
        track->setOverrideRendering(container.decodeIfPresent<bool>("override_rendering").value_or(false));
    });
    track->setOverrideAspectRatio(container.decodeLeniently<bool>("override_aspect_ratio").value_or(true));
    required([&] {
        if (auto stored = container.decodeIfPresent<RenderSize>("override_render_size"))
            track->setOverrideRenderSize(*stored);
        track->setBackgroundRender(container.decodeIfPresent<bool>("background_render").value_or(false));
        track->setSyphonOutEnabled(container.decodeIfPresent<bool>("syphon_out_enabled").value_or(false));
        track->showChainPlayControls = container.decodeIfPresent<bool>("show_chain_play_controls").value_or(false);
        track->showChainSnapshots = container.decodeIfPresent<bool>("show_chain_snapshots").value_or(false);
        track->excludeFromScenes = container.decodeIfPresent<bool>("exclude_from_scenes").value_or(false);
        track->sceneStoresBlendMode = container.decodeIfPresent<bool>("scene_stores_blend_mode").value_or(false);
        track->setHighPrecisionRendering(container.decodeIfPresent<bool>("high_precision_rendering").value_or(false));

        auto readBool = [&container](std::string_view key, std::shared_ptr<BoolValue>& target) {
            if (auto stored = container.decodeIfPresent<std::shared_ptr<BoolValue>>(key); stored && *stored)
                target = *stored;
        };
        auto readFloat = [&container](std::string_view key, std::shared_ptr<FloatValue>& target) {
            if (auto stored = container.decodeIfPresent<std::shared_ptr<FloatValue>>(key); stored && *stored)
                target = *stored;
        };
        readBool("next_trigger", track->nextTrigger_);
        readBool("prev_trigger", track->prevTrigger_);
        readBool("random_trigger", track->randomTrigger_);
        readBool("eject_trigger", track->ejectTrigger_);
        readBool("is_muted", track->isMuted_);
        readBool("is_soloed", track->isSoloed_);
        readBool("cue_trigger", track->cueTrigger_);
        track->lastCueTriggerState = track->cueTrigger_->isOn();
        readFloat("chain_select", track->chainSelect_);
        readFloat("crossfade_duration_input", track->crossfadeDurationInput_);
        // The enable switches come before the lists, whose observers may switch them on.
        readBool("is_pre_f_x_enabled", track->isPreFXEnabled_);
        readBool("is_post_f_x_enabled", track->isPostFXEnabled_);
        constexpr size_t effectCap = limits::maximumChainEffects;
        if (auto stored = decodeEachIfPresent<std::shared_ptr<VideoEffect>>(container, "locked_effects", effectCap))
            track->setLockedEffects(std::move(*stored));
        if (auto stored = decodeEachIfPresent<std::shared_ptr<VideoEffect>>(container, "locked_pre_effects", effectCap))
            track->setLockedPreEffects(std::move(*stored));

        std::optional<int64_t> index = container.decodeIfPresent<int64_t>("active_chain_index");
        if (!index) index = container.decodeLeniently<int64_t>("selectedIndex");
        // The stored index needs no switch: the wiring sets up the live chain. Kept within one
        // step of the list, so that stepping from it never overflows.
        const auto chainCount = static_cast<int64_t>(track->modules_.size());
        track->activeChainIndex_ = static_cast<int>(std::clamp<int64_t>(index.value_or(0), -1, chainCount));

        readBool("crossfade_enabled", track->crossfadeEnabled_);
        track->crossfadeDuration = container.decodeIfPresent<float>("crossfade_duration").value_or(0.5f);
        track->crossfadeBlendMode_ =
            container.decodeIfPresent<ISFMixer::BlendMode>("crossfade_blend_mode").value_or(ISFMixer::BlendMode::mixBO);
    });

    auto select = container.decodeLeniently<std::shared_ptr<SelectValue>>("crossfade_blend_select").value_or(nullptr);
    if (select)
        select->updateOptions(ISFMixer::displayNames(ISFMixer::selectableBlendModes()));
    else
        select = makeBlendSelect(track->crossfadeBlendMode_);
    track->crossfadeBlendSelect = std::move(select);

    required([&] {
        track->crossfadeCurve =
            container.decodeIfPresent<CrossfadeCurve>("crossfade_curve").value_or(CrossfadeCurve::linear);
        // Mappings follow a macro by its place: an unreadable macro gives way to a numbered one.
        if (auto stored = decodeEachInPlaceIfPresent<std::shared_ptr<TrackMacro>>(container, "macros",
                                                                                  limits::maximumChainMacros)) {
            track->macros_.clear();
            for (auto& element : *stored)
                track->macros_.push_back(element.value ? std::move(*element.value)
                                                       : TrackMacro::numbered(static_cast<int>(track->macros_.size()) + 1));
            track->cachedMacros_ = track->macros_;
        }
        track->setEnabledMacroCount(container.decodeIfPresent<int64_t>("enabled_macro_count").value_or(0));
        track->isMasterTrack = container.decodeIfPresent<bool>("is_master_track").value_or(false);
    });

    track->runLoadTimeMigrations(decoder, mod1, mod2, mod3);
    return track;
}

void Track::runLoadTimeMigrations(const Decoder& decoder, const std::shared_ptr<FloatValue>& mod1,
                                  const std::shared_ptr<FloatValue>& mod2, const std::shared_ptr<FloatValue>& mod3) {
    KeyedDecodingContainer container = decoder.container();

    if (isMasterTrack) {
        trackType = TrackType::effectBus;
        mixer_->blackOut()->setIsOn(true);
    } else {
        std::optional<TrackType> stored;
        try {
            stored = container.decodeIfPresent<TrackType>("track_type");
        } catch (const DecodingError&) {
            throw DecodingError::typeMismatch("Track", decoder, "Wrong type for Track");
        }
        if (stored)
            trackType = currentTrackType(*stored);
        else
            trackType = mixer_->blackOut()->isOn() ? TrackType::effectBus : TrackType::layer;
    }
    std::shared_ptr<Chain> target = modules_.empty() ? nullptr : modules_.front();

    // Line-oscillator tracks are layers now; moving their oscillators into a line-oscillator
    // effect waits for the native effects, so the chains keep theirs meanwhile.
    if (trackType.get() == TrackType::lineOscillator) trackType = TrackType::layer;

    if (auto oscillator = OpaqueStoredForm::decodeSharedObjectLeniently(container, "laser_oscillator"); oscillator && target &&
                                                                             !target->laserOscillator.get())
        target->laserOscillator = oscillator;

    if (trackType.get() == TrackType::laser)
        for (const auto& chain : modules_)
            if (chain) chain->ensureGenerator(TrackType::laser);

    if (trackType.get() == TrackType::geometry)
        for (const auto& chain : modules_)
            if (chain) chain->ensureGenerator(TrackType::geometry);

    if (trackType.get() == TrackType::threeD && target) {
        if (target->scene3DObjects->empty()) {
            auto camera = OpaqueStoredForm::decodeSharedObjectLeniently(container, "scene3_d_camera");
            auto objects = container.decodeLeniently<std::vector<OpaqueStoredForm>>("scene3_d_objects");
            Chain::ObjectList list;
            if (objects)
                for (auto& object : *objects)
                    if (object.isObject()) list.push_back(std::make_shared<OpaqueStoredForm>(std::move(object)));
            if (!list.empty()) target->scene3DObjects = std::move(list);
            if (camera) {
                if (!camera->identifier()) camera->setIdentifier(UUID::initNameBased(target->id, "camera"));
                target->scene3DCamera = camera;
                if (!target->pendingWorldSeed) target->pendingWorldSeed = std::make_shared<LegacyWorldSeed>();
                target->pendingWorldSeed->camera = camera;
                target->pendingWorldSeed->cameraKeys = camera->keys();
            }
        }
        if (auto environment = OpaqueStoredForm::decodeSharedObjectLeniently(container, "track3_d_environment");
            environment && !target->track3DEnvironment) {
            target->track3DEnvironment = environment;
            if (!target->pendingWorldSeed) target->pendingWorldSeed = std::make_shared<LegacyWorldSeed>();
            target->pendingWorldSeed->environment = environment;
            target->pendingWorldSeed->environmentKeys.keys = environment->keys();
            std::vector<std::set<std::string>> lights;
            const nlohmann::json& stored = environment->json();
            if (auto found = stored.find("lights"); found != stored.end() && found->is_array()) {
                for (const auto& light : *found) {
                    std::set<std::string> names;
                    if (light.is_object())
                        for (const auto& [key, value] : light.items()) names.insert(key);
                    lights.push_back(std::move(names));
                }
            }
            target->pendingWorldSeed->environmentKeys.lights = std::move(lights);
        }
    }

    completeSetup();

    for (const auto& chain : modules_) {
        if (!chain) continue;
        auto withoutEmpty = [](const Chain::EffectList& list) {
            Chain::EffectList kept;
            for (const auto& slot : list)
                if (slot && !slot->renderer.get().isEmpty()) kept.push_back(slot);
            return kept;
        };
        chain->videoEffects = withoutEmpty(chain->videoEffects.get());
        chain->preFeedback = withoutEmpty(chain->preFeedback.get());
        chain->postFeedback = withoutEmpty(chain->postFeedback.get());
    }

    migrateLegacyMacroMappings();
    migrateLegacyModValues(mod1, mod2, mod3);
}

void Track::encode(Encoder& encoder) const {
    KeyedEncodingContainer container = encoder.container();
    container.encode("modules", modules_);
    container.encode("mixer", *mixer_);
    container.encode("fader", *fader_);
    container.encode("name", name.get());
    container.encode("color", color.get());
    container.encode("id", id);
    container.encode("track_auto_play", *trackAutoPlay_);
    container.encode("feedback", *feedback_);
    container.encode("is_pre_f_x_enabled", *isPreFXEnabled_);
    container.encode("is_post_f_x_enabled", *isPostFXEnabled_);
    container.encode("locked_effects", lockedEffects_);
    container.encode("locked_pre_effects", lockedPreEffects_);
    container.encode("active_chain_index", static_cast<int64_t>(activeChainIndex_));
    container.encode("override_rendering", overrideRendering_);
    container.encode("override_aspect_ratio", overrideAspectRatio_);
    container.encode("override_render_size", overrideRenderSize_);
    container.encode("background_render", backgroundRender_);
    container.encode("syphon_out_enabled", syphonOutEnabled_);
    container.encode("show_chain_play_controls", showChainPlayControls.get());
    container.encode("show_chain_snapshots", showChainSnapshots.get());
    container.encode("exclude_from_scenes", excludeFromScenes.get());
    container.encode("scene_stores_blend_mode", sceneStoresBlendMode.get());
    container.encode("high_precision_rendering", highPrecisionRendering_);
    container.encode("next_trigger", *nextTrigger_);
    container.encode("prev_trigger", *prevTrigger_);
    container.encode("random_trigger", *randomTrigger_);
    container.encode("eject_trigger", *ejectTrigger_);
    container.encode("is_muted", *isMuted_);
    container.encode("is_soloed", *isSoloed_);
    container.encode("cue_trigger", *cueTrigger_);
    container.encode("chain_select", *chainSelect_);
    container.encode("crossfade_duration_input", *crossfadeDurationInput_);
    container.encode("crossfade_enabled", *crossfadeEnabled_);
    container.encode("crossfade_duration", crossfadeDuration.get());
    container.encode("crossfade_blend_mode", crossfadeBlendMode_);
    if (const auto& select = crossfadeBlendSelect.get()) container.encode("crossfade_blend_select", *select);
    container.encode("crossfade_curve", crossfadeCurve.get());
    container.encode("macros", macros_);
    container.encode("enabled_macro_count", enabledMacroCount_);
    container.encode("output_mapping", *outputMapping_);
    container.encode("is_master_track", isMasterTrack);
    if (const std::optional<TrackType>& type = trackType.get()) container.encode("track_type", *type);
}

// MARK: per-frame update

void Track::updateRenderValues(Project* project, double now) {
    std::optional<float> bypassedSmoothing;
    if (cachedMomentaryMode_) bypassedSmoothing = updateMomentaryFader(now);
    updateFaderSweep(now);
    fader_->updateForFrame(this, project, nullptr);
    if (bypassedSmoothing && *bypassedSmoothing > 0) fader_->setManualSmoothing(*bypassedSmoothing);
    mixer_->dryWet()->updateForFrame(this, project, nullptr);
    Chain* live = activeChain();
    if (cachedFeedback_) cachedFeedback_->dryWet()->updateForFrame(this, project, live);
    isMuted_->updateForFrame(this, project);
    isSoloed_->updateForFrame(this, project);
    updateCueTrigger(project, now);
    isPreFXEnabled_->updateForFrame(this, project);
    isPostFXEnabled_->updateForFrame(this, project);
    // A switched-off list costs nothing per frame: its slots are neither updated nor rendered.
    if (isPreFXEnabled_->cachedRenderValue())
        for (const auto& slot : cachedLockedPreEffects_)
            if (slot) slot->updateRenderValues(this, project, nullptr);
    if (isPostFXEnabled_->cachedRenderValue())
        for (const auto& slot : cachedLockedEffects_)
            if (slot) slot->updateRenderValues(this, project, nullptr);
    if (cachedCrossfadeBlendSelect_) cachedCrossfadeBlendSelect_->updateForFrame(this, project, nullptr);
    crossfadeDurationInput_->updateForFrame(this, project, nullptr);
    updateChainPads(project, now);
    updateEjectTrigger(project, now);
    if (!live) return;
    live->updateParameters(this, project);
    // Both chains of a crossfade show this frame's values.
    if (transitionState == TransitionState::crossfading)
        if (auto previous = previousModule.lock()) previous->updateParameters(this, project);
}

// MARK: momentary button, chain pads and fader sweep

std::optional<float> Track::updateMomentaryFader(double now) {
    const auto& button = cachedMomentaryButton_;
    if (!button) return std::nullopt;
    std::optional<float> bypassed;
    if (button->hasZeroEnvelope(now)) {
        // Without an envelope the fader follows the button at once, not through its own smoothing.
        bypassed = fader_->manualSmoothing();
        fader_->setManualSmoothing(0);
    }
    // The button publishes fillLevel and isActive itself, as the one writer of both.
    float level = button->advanceFader(now);
    // Only a change is written, so other writers of the fader keep their value meanwhile.
    if (level != cachedMomentaryFaderValue_ || std::isnan(level) || std::isnan(cachedMomentaryFaderValue_)) {
        fader_->applyValue(level);
        cachedMomentaryFaderValue_ = level;
    }
    return bypassed;
}

void Track::sweepFader(float target) {
    float start = fader_->inputValue();
    writeRenderSide([target, start](Track& self) {
        self.pendingFaderSweepTo_ = target;
        self.pendingFaderSweepFrom_ = start;
    });
}

void Track::updateFaderSweep(double now) {
    if (pendingFaderSweepTo_ && pendingFaderSweepFrom_) {
        faderSweepFrom = *pendingFaderSweepFrom_;
        faderSweepTo = *pendingFaderSweepTo_;
        pendingFaderSweepTo_.reset();
        pendingFaderSweepFrom_.reset();
        faderSweepProgress = 0;
        faderSweepActive = true;
        faderSweepClock.lastTime = now;
    }
    if (!faderSweepActive) return;
    double dt = faderSweepClock.step(now);
    faderSweepProgress += static_cast<float>(dt / chainCrossfadeDuration());
    if (faderSweepProgress >= 1) {
        fader_->applyValue(faderSweepTo);
        faderSweepActive = false;
        return;
    }
    float eased = apply(slotEasing(cachedCrossfadeCurve_), faderSweepProgress);
    fader_->applyValue(faderSweepFrom + eased * (faderSweepTo - faderSweepFrom));
}

void Track::updateCueTrigger(Project* project, double /*now*/) {
    cueTrigger_->updateForFrame(this, project);
    // The edge is tracked already; cueing the track in the window state needs its cued-track
    // member, which the window state does not hold yet.
    lastCueTriggerState = cueTrigger_->cachedRenderValue();
}

void Track::updateChainPads(Project* project, double /*now*/) {
    const std::vector<std::shared_ptr<Chain>>& chains = cachedModules_;
    const auto& button = cachedMomentaryButton_;
    std::optional<TrackMomentaryButton::ChainTriggerMode> mode;
    if (cachedMomentaryMode_ && button) mode = button->renderChainTriggerMode();
    using Mode = TrackMomentaryButton::ChainTriggerMode;

    std::optional<int64_t> pending =
        chainSwitchEvaluator.evaluateSelectBand(static_cast<int64_t>(chains.size()), *chainSelect_, project, this);

    std::vector<Chain*> changed = updateChainTriggers(project);
    for (size_t index = 0; index < chains.size() && !changed.empty(); ++index) {
        Chain* chain = chains[index].get();
        if (!chain || std::find(changed.begin(), changed.end(), chain) == changed.end()) continue;
        bool value = chain->lastTriggerState;
        auto pad = static_cast<int64_t>(index);
        if (mode == Mode::oneShot && button) button->setPressed(value, *this);
        if (mode == Mode::toggle && value) toggleChainPad(pad);
        // A later rising edge replaces an earlier one, and any pad replaces the select band.
        if (value) pending = pad;
    }

    if (mode == Mode::hold) {
        updateHeldChainPads(chains);
    } else if (chainTriggersHeld) {
        chainTriggersHeld = false;
        if (button) button->setPressed(false, *this);
    }
    if (mode != Mode::toggle && toggledChainPad) {
        // A pad left on by toggle mode is released once the mode changes.
        toggledChainPad.reset();
        if (button) button->setPressed(false, *this);
    }
    if (pending) performSlotSwitch(SlotSwitchRequest::slot(*pending));
}

void Track::toggleChainPad(int64_t index) {
    bool on = toggledChainPad != index;
    if (on)
        toggledChainPad = index;
    else
        toggledChainPad.reset();
    logLine("[MOMENTARY-DEBUG-TOGGLE] track=" + trackSyphonOutput_.trackName + " pad=" + std::to_string(index) +
            " on=" + (on ? "true" : "false"));
    if (const auto& button = cachedMomentaryButton_) button->setPressed(on, *this);
}

void Track::updateHeldChainPads(const std::vector<std::shared_ptr<Chain>>& chains) {
    // A clock jump restarts every modulator at once: it must not read as a held pad.
    bool clockJumped = transportJumpFlag();
    bool held = std::any_of(chains.begin(), chains.end(), [clockJumped](const auto& chain) {
        if (!chain || !chain->trigger) return false;
        const auto& map = chain->trigger->renderCache().map;
        if (!map) return false;
        if (clockJumped && (map->source == ParameterSource::lfo || map->source == ParameterSource::sequencer ||
                            map->source == ParameterSource::globalSequencer ||
                            map->source == ParameterSource::globalLFO))
            return false;
        return chain->trigger->lastMappedFloatValue() >= chain->trigger->threshold();
    });
    if (held == chainTriggersHeld) return;
    chainTriggersHeld = held;
    logLine("[MOMENTARY-DEBUG-HOLD] track=" + trackSyphonOutput_.trackName + " chain pads held=" +
            (held ? "true" : "false"));
    if (const auto& button = cachedMomentaryButton_) button->setPressed(held, *this);
}

void Track::updateEjectTrigger(Project* project, double /*now*/) {
    ejectTrigger_->updateForFrame(this, project);
    bool value = ejectTrigger_->cachedRenderValue();
    if (value && !lastEjectTriggerState)
        MainQueue::async([weak = weak_from_this()] {
            if (auto self = weak.lock()) self->unloadChain(nullptr);
        });
    lastEjectTriggerState = value;
}

}  // namespace quillora
