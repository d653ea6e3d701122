#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/appstate/AddTarget.h"
#include "model/appstate/AppState.h"
#include "model/chain/Chain.h"
#include "model/modulation/KeyboardStateManager.h"
#include "model/parameters/ChainIndexEntries.h"
#include "model/parameters/VideoEffectIndexEntries.h"
#include "model/parameters/ParameterIndexEntry.h"
#include "model/parameters/ParameterSourceData.h"
#include "model/project/Project.h"
#include "model/sources/MIDIParameterMappings.h"
#include "model/track/ChainPreset.h"
#include "model/track/ISFMixer.h"
#include "model/track/Track.h"
#include "model/track/VideoEffect.h"
#include "model/values/BoolValue.h"
#include "model/values/FloatValue.h"
#include "platform/input/InputEventMonitor.h"
#include "platform/undo/UndoManager.h"
#include "tests/model/support/RenderFrameDriver.h"
#include "tests/model/track/FakeRendererPayload.h"
#include "tests/support/LogCapture.h"

namespace quillora {
namespace {

// MIDI assignments kept by parameter identifier.
struct MIDIAssignments final : MIDIParameterMappings {
    std::optional<ParameterMIDIMapSnapshot> snapshotForParameter(const UUID& id) override {
        auto found = maps.find(id);
        if (found == maps.end()) return std::nullopt;
        return found->second;
    }
    void applySnapshot(const ParameterMIDIMapSnapshot& snapshot, const UUID& id) override { maps[id] = snapshot; }
    std::map<UUID, ParameterMIDIMapSnapshot> maps;
};

struct Fixture {
    // First, so that it outlives the keyboard manager that the project holds.
    InputEventMonitor monitor;
    std::shared_ptr<Project> project = Project::create();
    std::shared_ptr<AppState> appState = std::make_shared<AppState>();
    std::shared_ptr<UndoManager> undo = std::make_shared<UndoManager>();
    std::shared_ptr<MIDIAssignments> midi = std::make_shared<MIDIAssignments>();
    std::shared_ptr<KeyboardStateManager> keys = KeyboardStateManager::create(monitor);

    Fixture() {
        undo->setGroupsByEvent(false);
        appState->undoManager = undo;
        project->setAppState(appState);
        project->setMidiManager(midi);
        project->setKeyboardManager(keys);
    }
    ~Fixture() { testing::settle(); }

    std::shared_ptr<Track> track(const std::string& name, TrackColor color = TrackColor::green) {
        auto track = Track::create({Chain::create()}, false, false);
        track->name = name;
        track->color = color;
        return track;
    }
    void addTracks(const std::vector<std::string>& names) {
        for (const auto& name : names) project->addTrack(track(name), std::nullopt, nullptr);
    }
    std::string order() const {
        std::string names;
        for (const auto& track : project->tracks.get()) names += track->name.get();
        return names;
    }
    template <class Edit>
    void run(Edit edit) {
        undo->beginUndoGrouping();
        edit(undo.get());
        undo->endUndoGrouping();
        testing::settle();
    }
    void undoStep() {
        undo->undo();
        testing::settle();
    }
    void redoStep() {
        undo->redo();
        testing::settle();
    }
};

TEST(ProjectTrackEditsTest, NewTracksShadeTheirColourByHowManyShareIt) {
    Fixture fixture;
    std::vector<int64_t> nuances;
    for (int i = 0; i < 4; ++i) {
        auto track = fixture.track("R", TrackColor::red);
        fixture.project->addTrack(track, std::nullopt, nullptr);
        nuances.push_back(track->colorNuance.get());
    }
    auto other = fixture.track("B", TrackColor::blue);
    fixture.project->addTrack(other, std::nullopt, nullptr);
    EXPECT_EQ(nuances, (std::vector<int64_t>{0, 1, 2, 0}));
    EXPECT_EQ(other->colorNuance.get(), 0);
}

TEST(ProjectTrackEditsTest, AddingAndRemovingWithUndo) {
    Fixture fixture;
    fixture.addTracks({"A", "B", "C"});
    auto added = fixture.track("D");
    fixture.run([&](UndoManager* undo) { fixture.project->addTrack(added, 10, undo); });
    EXPECT_EQ(fixture.order(), "ABCD") << "an index past the end appends";
    EXPECT_EQ(fixture.undo->undoActionName(), "Add Track");
    EXPECT_TRUE(fixture.project->parameterIndex.find(added->fader()->id())) << "each edit rebuilds the index";
    fixture.undoStep();
    EXPECT_EQ(fixture.order(), "ABC");
    EXPECT_FALSE(fixture.project->parameterIndex.find(added->fader()->id()));
    fixture.redoStep();
    EXPECT_EQ(fixture.order(), "ABCD");

    auto second = fixture.project->tracks.get()[1];
    fixture.run([&](UndoManager* undo) { fixture.project->removeTrack(second, undo); });
    EXPECT_EQ(fixture.order(), "ACD");
    EXPECT_EQ(fixture.undo->undoActionName(), "Remove Track");
    fixture.undoStep();
    EXPECT_EQ(fixture.order(), "ABCD");
    EXPECT_EQ(fixture.project->tracks.get()[1], second) << "the same track comes back where it was";

    size_t steps = fixture.undo->undoCount();
    fixture.run([&](UndoManager* undo) { fixture.project->removeTrack(fixture.track("X"), undo); });
    EXPECT_EQ(fixture.order(), "ABCD");
    EXPECT_EQ(fixture.undo->undoCount(), steps) << "a track not in the list registers nothing";
}

TEST(ProjectTrackEditsTest, RemovingTheCuedTrackClearsTheCue) {
    Fixture fixture;
    fixture.addTracks({"A", "B", "C"});
    auto a = fixture.project->tracks.get()[0];
    auto b = fixture.project->tracks.get()[1];
    fixture.appState->setCuedTrackID(b->id);
    fixture.project->removeTrack(a, fixture.undo.get());
    testing::settle();
    EXPECT_EQ(fixture.appState->cuedTrackID(), b->id) << "a cue on another track stays";
    fixture.project->removeTrack(b, fixture.undo.get());
    testing::settle();
    EXPECT_EQ(fixture.appState->cuedTrackID(), std::nullopt);
    EXPECT_EQ(fixture.appState->cachedCuedTrackID, std::nullopt) << "the render copy follows";
}

TEST(ProjectTrackEditsTest, MovingTracks) {
    struct Row {
        int64_t source;
        int64_t destination;
        const char* moved;
        bool registers;
    };
    for (const Row& row : std::vector<Row>{
             {0, 2, "BCA", true},
             {2, 0, "CAB", true},
             {1, 1, "ABC", false},
             {-1, 0, "ABC", false},
             {3, 0, "ABC", false},
         }) {
        Fixture fixture;
        fixture.addTracks({"A", "B", "C"});
        fixture.run([&](UndoManager* undo) { fixture.project->moveTrack(row.source, row.destination, undo); });
        EXPECT_EQ(fixture.order(), row.moved) << row.source << " to " << row.destination;
        EXPECT_EQ(fixture.undo->canUndo(), row.registers) << row.source << " to " << row.destination;
        if (!row.registers) continue;
        EXPECT_EQ(fixture.undo->undoActionName(), "Move Track");
        fixture.undoStep();
        EXPECT_EQ(fixture.order(), "ABC");
        fixture.redoStep();
        EXPECT_EQ(fixture.order(), row.moved);
    }
}

std::shared_ptr<VideoEffect> fakeSlot(const std::string& name) {
    return testing::slotWith(ISFRenderWrapper::Kind::isf, std::make_shared<testing::FakeRendererPayload>(name));
}

TEST(ProjectEffectEditsTest, EachTargetPutsTheSlotInItsListUndoably) {
    struct Row {
        AddTarget::Kind kind;
        const char* list;
    };
    for (const Row& row : std::vector<Row>{
             {AddTarget::Kind::add, "main"},
             {AddTarget::Kind::addPreFeedback, "pre"},
             {AddTarget::Kind::addPostFeedback, "post"},
             {AddTarget::Kind::addPost, "locked"},
             {AddTarget::Kind::addPre, "lockedPre"},
         }) {
        Fixture fixture;
        auto track = fixture.track("T");
        fixture.project->addTrack(track, std::nullopt, nullptr);
        auto chain = track->modules().front();
        AddTarget target{row.kind, chain, track};
        auto slot = fakeSlot("FX");
        fixture.project->addEffect(slot, target, false, "Shown");
        testing::settle();
        std::map<std::string, std::vector<std::shared_ptr<VideoEffect>>> lists{
            {"main", chain->videoEffects.get()},         {"pre", chain->preFeedback.get()},
            {"post", chain->postFeedback.get()},         {"locked", track->lockedEffects()},
            {"lockedPre", track->lockedPreEffects()},
        };
        for (const auto& [name, list] : lists)
            EXPECT_EQ(list.size(), name == row.list ? 1u : 0u) << row.list << " put into " << name;
        ASSERT_TRUE(fixture.undo->canUndo()) << row.list;
        fixture.undoStep();
        EXPECT_TRUE(chain->videoEffects->empty() && chain->preFeedback->empty() && chain->postFeedback->empty() &&
                    track->lockedEffects().empty() && track->lockedPreEffects().empty())
            << row.list;
    }
}

TEST(ProjectEffectEditsTest, AnEmptyChainTakesTheDisplayName) {
    Fixture fixture;
    auto chain = Chain::create();
    fixture.project->addEffect(fakeSlot("FX"), AddTarget::add(chain), false, "Shown");
    testing::settle();
    EXPECT_EQ(chain->name.get(), "Shown");
    fixture.project->addEffect(fakeSlot("Second"), AddTarget::add(chain), false, "Other");
    testing::settle();
    EXPECT_EQ(chain->videoEffects->size(), 2u);
    EXPECT_EQ(chain->name.get(), "Shown");
}

TEST(ProjectEffectEditsTest, NewTrackTargetsMakeALayerOrAnEffectBus) {
    for (bool asLayer : {true, false}) {
        Fixture fixture;
        fixture.project->previewMixer = ISFMixer::create(ISFMixer::BlendMode::max, false);
        fixture.appState->setModalView(AppState::ModalView{});
        fixture.project->addEffect(fakeSlot("Glow"), AddTarget::newTrack(), asLayer, "Glow");
        testing::settle();
        ASSERT_EQ(fixture.project->tracks->size(), 1u);
        auto track = fixture.project->tracks.get().front();
        EXPECT_EQ(track->trackType.get(), asLayer ? TrackType::layer : TrackType::effectBus);
        EXPECT_EQ(track->color.get(), asLayer ? TrackColor::blue : TrackColor::red);
        EXPECT_EQ(track->name.get(), "Glow");
        EXPECT_TRUE(track->modules().front()->isExpanded.get());
        EXPECT_EQ(fixture.appState->currentTrack.get(), track);
        EXPECT_EQ(fixture.undo->undoActionName(), "Add Track");
        EXPECT_FALSE(fixture.appState->rightPane());
        if (asLayer) {
            EXPECT_FALSE(track->mixer()->blackOut()->isOn()) << "the preview mixer's black-out";
            EXPECT_EQ(track->mixer()->blendMode.get(), ISFMixer::BlendMode::max);
        }
    }
}

TEST(ProjectEffectEditsTest, UnservedTargetsChangeNothingButCloseThePane) {
    Fixture fixture;
    auto chain = Chain::create();
    fixture.appState->setModalView(AppState::ModalView{});
    fixture.project->addEffect(fakeSlot("FX"), AddTarget::unserved(AddTarget::Kind::videoSource, chain), false, "FX");
    testing::settle();
    EXPECT_TRUE(chain->videoEffects->empty());
    EXPECT_TRUE(fixture.project->tracks->empty());
    EXPECT_FALSE(fixture.appState->rightPane());
    EXPECT_FALSE(fixture.undo->canUndo());
}

TEST(ProjectEffectEditsTest, AChainIsNeverAddedIntoItself) {
    Fixture fixture;
    auto chain = Chain::create();
    auto holder = VideoEffect::createEffect(ISFRenderWrapper::chain(chain));
    ASSERT_TRUE(holder);
    for (auto kind : {AddTarget::Kind::add, AddTarget::Kind::addPreFeedback, AddTarget::Kind::addPostFeedback}) {
        fixture.project->addEffect(holder, AddTarget{kind, chain, nullptr}, false, "Loop");
        testing::settle();
    }
    EXPECT_TRUE(chain->videoEffects->empty() && chain->preFeedback->empty() && chain->postFeedback->empty());
}

TEST(ProjectMIDIMappingTest, ActivationSwitchesTheSourceToMIDIAndSaysSo) {
    Fixture fixture;
    fixture.addTracks({"A"});
    fixture.project->refreshParameterIndex();
    auto fader = fixture.project->tracks.get().front()->fader();
    const ParameterIndexEntry* entry = fixture.project->parameterIndex.find(fader->id());
    ASSERT_TRUE(entry);
    ParameterSourceData lfo(ParameterSource::lfo, 3);
    lfo.attenuatorEnabled = true;
    lfo.oscAddress = "/x";
    entry->setMap(lfo);

    testing::LogCapture log;
    fixture.project->activateMIDIMapping(fader->id());
    std::optional<ParameterSourceData> first = entry->readMap();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->source, ParameterSource::midi);
    EXPECT_EQ(first->name, menuTitle(ParameterSource::midi));
    EXPECT_EQ(first->channel, 0);
    EXPECT_TRUE(first->mappingEnabled);
    EXPECT_TRUE(first->displayValue);
    EXPECT_FALSE(first->attenuatorEnabled);
    EXPECT_EQ(first->oscAddress, std::nullopt);
    fixture.project->activateMIDIMapping(fader->id());
    EXPECT_NE(entry->readMap()->id, first->id) << "a fresh mapping each time";

    UUID missing = UUID::random();
    fixture.project->activateMIDIMapping(missing);
    std::vector<std::string> lines = log.linesStartingWith("[MIDIMAP-DEBUG-ACTIVATE]");
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "[MIDIMAP-DEBUG-ACTIVATE] OK \"" + entry->path + "\" source lfo \u2192 midi");
    EXPECT_EQ(lines[1], "[MIDIMAP-DEBUG-ACTIVATE] OK \"" + entry->path + "\" source midi \u2192 midi");
    EXPECT_EQ(lines[2], "[MIDIMAP-DEBUG-ACTIVATE] MISS param=" + missing.uuidString() + " is not in parameterIndex (" +
                            std::to_string(fixture.project->parameterIndex.entries.size()) +
                            " entries) \u2014 the mapping will stay inert");
}

TEST(ProjectMIDIMappingTest, SmoothingReachesEveryFaderAndCountsTheMappedOnes) {
    Fixture fixture;
    fixture.addTracks({"A", "B", "C"});
    const auto& tracks = fixture.project->tracks.get();
    ParameterMIDIMapSnapshot keytracker;
    keytracker.keytrackerEnabled = true;
    fixture.midi->maps[tracks[0]->fader()->id()] = keytracker;
    fixture.midi->maps[tracks[1]->fader()->id()] = ParameterMIDIMapSnapshot{};  // listens to nothing
    testing::LogCapture log;
    fixture.project->applyControllerSmoothing(0.5f);
    for (const auto& track : tracks) EXPECT_EQ(track->fader()->manualSmoothing(), 0.5f);
    EXPECT_EQ(log.linesStartingWith("[MIDIMAP-DEBUG-SMOOTHING]"),
              (std::vector<std::string>{"[MIDIMAP-DEBUG-SMOOTHING] applied 0.5 to 3 track faders (1 MIDI-mapped)"}));
}

TEST(ProjectCopyMappingsTest, ChainCopiesAnswerToTheSameControllerAndKey) {
    Fixture fixture;
    auto source = Chain::create();
    auto copy = source->deepCopy();
    ASSERT_TRUE(copy);
    auto from = ChainIndexEntries::entries(*source, "");
    auto to = ChainIndexEntries::entries(*copy, "");
    ASSERT_FALSE(from.empty());
    ASSERT_EQ(from.size(), to.size());
    ParameterMIDIMapSnapshot cc;
    cc.controller = 21;
    fixture.midi->maps[from.front().id] = cc;
    fixture.keys->registerParameter(from.front().id, "12_0", KeyboardMappingMode::momentary, true);

    fixture.project->copyChainMappings(*source, *copy);
    EXPECT_EQ(fixture.midi->maps[to.front().id].controller, 21);
    EXPECT_EQ(fixture.midi->maps[from.front().id].controller, 21) << "the original keeps its mapping";
    auto binding = fixture.keys->registration(to.front().id);
    ASSERT_TRUE(binding);
    EXPECT_EQ(binding->key, "12_0");
    EXPECT_EQ(binding->mode, KeyboardMappingMode::momentary);
    EXPECT_FALSE(binding->invert);
    EXPECT_EQ(fixture.keys->parameters("12_0"), (std::vector<UUID>{from.front().id, to.front().id}));

    // Chains of different shapes pair nothing.
    auto longer = Chain::create();
    longer->videoEffects = {fakeSlot("Extra")};
    if (ChainIndexEntries::entries(*longer, "").size() != from.size()) {
        size_t before = fixture.midi->maps.size();
        fixture.project->copyChainMappings(*source, *longer);
        EXPECT_EQ(fixture.midi->maps.size(), before);
    }
}

TEST(ProjectCopyMappingsTest, DuplicatedTracksGoAfterTheirOriginal) {
    Fixture fixture;
    fixture.addTracks({"A", "B", "C", "D", "E"});
    auto third = fixture.project->tracks.get()[2];
    auto entries = ChainIndexEntries::entries(*third->modules().front(), "");
    ASSERT_FALSE(entries.empty());
    ParameterMIDIMapSnapshot note;
    note.noteNumber = 60;
    fixture.midi->maps[entries.front().id] = note;

    std::shared_ptr<Track> copy;
    fixture.run([&](UndoManager* undo) { copy = fixture.project->duplicateTrack(third, undo); });
    ASSERT_TRUE(copy);
    EXPECT_EQ(fixture.order(), "ABCC CopyDE");
    EXPECT_EQ(fixture.project->tracks.get()[3], copy);
    EXPECT_EQ(fixture.undo->undoActionName(), "Add Track");
    auto copied = ChainIndexEntries::entries(*copy->modules().front(), "");
    ASSERT_EQ(copied.size(), entries.size());
    EXPECT_EQ(fixture.midi->maps[copied.front().id].noteNumber, 60);

    auto master = Track::create({Chain::create()}, false, true);
    master->name = "Master";
    auto masterCopy = fixture.project->duplicateTrack(master, nullptr);
    ASSERT_TRUE(masterCopy);
    EXPECT_FALSE(masterCopy->isMasterTrack);
    EXPECT_EQ(fixture.project->tracks.get().back(), masterCopy);
    EXPECT_EQ(masterCopy->name.get(), "Master Copy");
}

TEST(ProjectCopyMappingsTest, SlotCopiesKeepMappingsOnlyWhenEverySlotWasCopied) {
    Fixture fixture;
    auto first = VideoEffect::createEffect(ISFRenderWrapper());
    auto second = VideoEffect::createEffect(ISFRenderWrapper());
    auto firstEntries = VideoEffectIndexEntries::entries(*first, "");
    ASSERT_FALSE(firstEntries.empty());
    ParameterMIDIMapSnapshot cc;
    cc.controller = 5;
    fixture.midi->maps[firstEntries.front().id] = cc;
    fixture.keys->registerParameter(firstEntries.front().id, "3_0", KeyboardMappingMode::toggle, false);

    auto copies = fixture.project->copyEffectsWithMappings({first, second});
    ASSERT_EQ(copies.size(), 2u);
    EXPECT_NE(copies[0]->id, first->id);
    auto copiedEntries = VideoEffectIndexEntries::entries(*copies[0], "");
    ASSERT_EQ(copiedEntries.size(), firstEntries.size());
    EXPECT_EQ(fixture.midi->maps[copiedEntries.front().id].controller, 5);
    EXPECT_TRUE(fixture.keys->registration(copiedEntries.front().id));

    auto duplicate = fixture.project->duplicateEffect(first);
    ASSERT_TRUE(duplicate);
    auto duplicateEntries = VideoEffectIndexEntries::entries(*duplicate, "");
    EXPECT_EQ(fixture.midi->maps[duplicateEntries.front().id].controller, 5);

    // A slot that holds itself cannot be written: it is left out, and no copy keeps a mapping.
    auto looped = VideoEffect::createEffect(ISFRenderWrapper());
    looped->renderer = ISFRenderWrapper::effect(VideoEffect::createEffect(ISFRenderWrapper::effect(looped)));
    size_t maps = fixture.midi->maps.size();
    auto partial = fixture.project->copyEffectsWithMappings({first, looped, second});
    EXPECT_EQ(partial.size(), 2u);
    EXPECT_EQ(fixture.midi->maps.size(), maps);
    EXPECT_EQ(fixture.project->duplicateEffect(looped), nullptr);
    looped->renderer = ISFRenderWrapper();  // breaks the cycle so the slots are freed
}

TEST(ProjectEjectAllTest, UnloadsEveryLoadedChainInOneUndoGroup) {
    Fixture fixture;
    fixture.addTracks({"A", "B", "C"});
    const auto& tracks = fixture.project->tracks.get();
    for (const auto& track : tracks) {
        track->setModules({Chain::create(), Chain::create()});
        testing::settle();
    }
    tracks[0]->selectChain(1);
    tracks[1]->selectChain(0);
    tracks[2]->unloadChain(nullptr);
    testing::settle();
    fixture.project->ejectAll(fixture.undo.get());
    testing::settle();
    for (const auto& track : tracks) EXPECT_EQ(track->activeChainIndex(), -1);
    EXPECT_EQ(fixture.undo->undoCount(), 1u);
    EXPECT_EQ(fixture.undo->undoActionName(), "Eject All");
    fixture.undoStep();
    EXPECT_EQ(tracks[0]->activeChainIndex(), 1);
    EXPECT_EQ(tracks[1]->activeChainIndex(), 0);
    EXPECT_EQ(tracks[2]->activeChainIndex(), -1);

    Fixture empty;
    empty.addTracks({"A"});
    empty.project->tracks.get()[0]->unloadChain(nullptr);
    testing::settle();
    empty.project->ejectAll(empty.undo.get());
    EXPECT_FALSE(empty.undo->canUndo()) << "nothing loaded: the history is untouched";
}

std::shared_ptr<VideoEffect> emptySlot() { return VideoEffect::createEffect(ISFRenderWrapper()); }

std::shared_ptr<ChainPreset> presetWith(size_t effects, size_t locked, std::optional<TrackType> type) {
    Chain::EffectList main;
    for (size_t i = 0; i < effects; ++i) main.push_back(emptySlot());
    auto chain = Chain::createWithEffects(main);
    chain->name = "Saved";
    auto preset = ChainPreset::create(chain, false, std::nullopt, false, type);
    for (size_t i = 0; i < locked; ++i) preset->lockedEffects.push_back(emptySlot());
    return preset;
}

TEST(ProjectChainPresetTest, ATypelessReceivingTrackTakesThePresetsType) {
    struct Row {
        std::optional<TrackType> saved;
        AddTarget::Kind kind;
        TrackType expected;
    };
    for (const Row& row : std::vector<Row>{
             {TrackType::camera, AddTarget::Kind::addPre, TrackType::layer},
             {TrackType::pointCloud3d, AddTarget::Kind::addPost, TrackType::threeD},
             {TrackType::laser, AddTarget::Kind::addPreFeedback, TrackType::laser},
             {std::nullopt, AddTarget::Kind::replace, TrackType::effectBus},
         }) {
        Fixture fixture;
        auto track = fixture.track("T");
        fixture.project->addTrack(track, std::nullopt, nullptr);
        track->modules().front()->parentTrack = track;
        track->trackType = std::nullopt;
        fixture.appState->setModalView(AppState::ModalView{});
        fixture.project->addChainPreset(*presetWith(0, 0, row.saved),
                                        AddTarget{row.kind, track->modules().front(), track}, true);
        testing::settle();
        EXPECT_EQ(track->trackType.get(), row.expected) << static_cast<int>(row.kind);
        EXPECT_FALSE(fixture.appState->rightPane()) << "the add browser closes";
    }
    {
        // Without a saved type the chain's contents speak before the preset's own flags.
        Fixture fixture;
        auto track = fixture.track("T");
        track->trackType = std::nullopt;
        auto preset = presetWith(1, 0, std::nullopt);
        preset->chain()->isFeedback = true;
        fixture.project->addChainPreset(*preset, AddTarget::addPre(track), true);
        EXPECT_EQ(track->trackType.get(), TrackType::feedbackLoop);
    }
    Fixture fixture;
    auto typed = fixture.track("T");
    typed->trackType = TrackType::effectBus;
    fixture.project->addChainPreset(*presetWith(0, 0, TrackType::camera), AddTarget::addPre(typed), true);
    EXPECT_EQ(typed->trackType.get(), TrackType::effectBus);
}

TEST(ProjectChainPresetTest, PresetContentLandsWhereTheTargetSays) {
    struct Row {
        AddTarget::Kind kind;
        size_t main, pre, post, locked, lockedPre;
    };
    // Two main effects and one locked effect in the preset.
    for (const Row& row : std::vector<Row>{
             {AddTarget::Kind::add, 2, 0, 1, 0, 0},
             {AddTarget::Kind::addPost, 0, 0, 0, 2, 0},
             {AddTarget::Kind::addPre, 0, 0, 0, 0, 2},
             {AddTarget::Kind::addPreFeedback, 0, 2, 0, 0, 0},
             {AddTarget::Kind::addPostFeedback, 0, 0, 2, 0, 0},
             {AddTarget::Kind::videoSource, 0, 0, 0, 0, 0},
         }) {
        Fixture fixture;
        auto track = fixture.track("T");
        fixture.project->addTrack(track, std::nullopt, nullptr);
        auto chain = track->modules().front();
        auto preset = presetWith(2, 1, TrackType::layer);
        fixture.project->addChainPreset(*preset, AddTarget{row.kind, chain, track}, true);
        testing::settle();
        int kind = static_cast<int>(row.kind);
        EXPECT_EQ(chain->videoEffects->size(), row.main) << kind;
        EXPECT_EQ(chain->preFeedback->size(), row.pre) << kind;
        EXPECT_EQ(chain->postFeedback->size(), row.post) << kind;
        EXPECT_EQ(track->lockedEffects().size(), row.locked) << kind;
        EXPECT_EQ(track->lockedPreEffects().size(), row.lockedPre) << kind;
        for (const auto* list : {&chain->videoEffects.get(), &chain->preFeedback.get(), &chain->postFeedback.get(),
                                 &track->lockedEffects()})
            for (const auto& slot : *list) {
                for (const auto& saved : preset->chain()->videoEffects.get()) {
                    EXPECT_NE(slot->id, saved->id) << kind;
                }
            }
        if (row.kind == AddTarget::Kind::add) {
            EXPECT_EQ(chain->name.get(), "Saved") << "an empty chain takes the name";
        }
        if (row.kind == AddTarget::Kind::videoSource) {
            EXPECT_FALSE(fixture.undo->canUndo());
            continue;
        }
        ASSERT_TRUE(fixture.undo->canUndo()) << kind;
        while (fixture.undo->canUndo()) fixture.undoStep();
        EXPECT_TRUE(chain->videoEffects->empty() && chain->preFeedback->empty() && chain->postFeedback->empty() &&
                    track->lockedEffects().empty() && track->lockedPreEffects().empty())
            << kind;
    }
}

TEST(ProjectChainPresetTest, ANewTrackHoldsACopyOfThePresetChain) {
    Fixture fixture;
    auto preset = presetWith(1, 2, TrackType::camera);
    fixture.project->addChainPreset(*preset, AddTarget::newTrack(), true);
    testing::settle();
    ASSERT_EQ(fixture.project->tracks->size(), 1u);
    auto track = fixture.project->tracks.get().front();
    ASSERT_EQ(track->modules().size(), 1u);
    auto chain = track->modules().front();
    EXPECT_NE(chain->id, preset->chain()->id);
    EXPECT_EQ(chain->sourcePresetId, preset->chain()->id);
    EXPECT_TRUE(chain->isExpanded.get());
    EXPECT_EQ(track->name.get(), "Saved");
    EXPECT_EQ(track->trackType.get(), TrackType::layer);
    EXPECT_EQ(track->lockedEffects().size(), 2u);
    EXPECT_EQ(fixture.appState->currentTrack.get(), track);
    EXPECT_EQ(fixture.undo->undoActionName(), "Add Track");
}

}  // namespace
}  // namespace quillora
