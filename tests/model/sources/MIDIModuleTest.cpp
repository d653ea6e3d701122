#include "model/sources/MIDIModule.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "model/chain/Chain.h"
#include "model/project/Project.h"
#include "model/sources/MIDIParameterMappings.h"
#include "model/track/Track.h"
#include "model/values/FloatValue.h"
#include "platform/dispatch/MainQueue.h"
#include "platform/dispatch/SerialQueue.h"
#include "tests/model/support/RenderFrameDriver.h"

namespace quillora {
namespace {

// Records every call of the dispatch as one line.
struct RecordingManager final : MIDIParameterMappings {
    std::vector<std::string> calls;
    bool ccNeedsMain = true;
    bool bendNeedsMain = true;
    bool triggerLearning = false;
    bool learning = false;

    void add(std::string line) { calls.push_back(std::move(line)); }
    static std::string n(int value) { return std::to_string(value); }

    void receiveNote(uint8_t note, uint8_t channel, bool on, uint8_t velocity) override {
        add("note " + n(note) + " " + n(channel) + " " + (on ? "on" : "off") + " " + n(velocity));
    }
    void receiveControlChange(uint8_t controller, uint8_t channel, uint8_t value, float unit) override {
        add("cc " + n(controller) + " " + n(channel) + " " + n(value) + " " + std::to_string(unit));
    }
    void receiveProgramChange(uint8_t program, uint8_t channel) override {
        add("program " + n(program) + " " + n(channel));
    }
    void receivePitchBend(uint8_t channel, uint16_t value) override { add("bend " + n(channel) + " " + n(value)); }
    bool needsMainActorForCC() const override { return ccNeedsMain; }
    bool needsMainActorForPitchbend() const override { return bendNeedsMain; }
    void learnOrTriggerNote(uint8_t note, uint8_t channel, Project&) override {
        add("main note " + n(note) + " " + n(channel));
    }
    void reportControlChangeMappings(uint8_t controller, uint8_t, Project&) override {
        add("main report " + n(controller));
    }
    bool hasActiveTriggerLearning() const override { return triggerLearning; }
    bool hasActiveLearning() const override { return learning; }
    void completeTriggerLearnWithControlChange(uint8_t controller, uint8_t) override {
        add("main trigger learn " + n(controller));
    }
    void completeControlChangeLearn(uint8_t controller, uint8_t) override { add("main learn " + n(controller)); }
    void fireControlChangeTriggers(uint8_t controller, uint8_t, Project&, float) override {
        add("main fire " + n(controller));
    }
    void learnOrTriggerProgramChange(uint8_t program, uint8_t, Project&) override {
        add("main program " + n(program));
    }
    void learnOrTriggerPitchBend(uint8_t, uint16_t value, Project&) override { add("main bend " + n(value)); }
};

MIDIEvent event(std::vector<uint8_t> bytes) { return MIDIEvent::fromBytes(bytes.data(), bytes.size()); }

std::string unit(double value) { return std::to_string(static_cast<float>(value)); }

TEST(MIDIModuleTest, ChannelVoiceEventsReachTheManager) {
    struct Row {
        const char* what;
        std::vector<uint8_t> bytes;
        std::vector<std::string> fast;   // before the main queue runs
        std::vector<std::string> after;  // after it ran
    };
    const std::vector<Row> rows{
        {"note on", {0x92, 60, 100}, {"note 60 2 on 100"}, {"note 60 2 on 100", "main note 60 2"}},
        {"note on at velocity 0 is a note off", {0x90, 60, 0}, {"note 60 0 off 0"}, {"note 60 0 off 0"}},
        {"note off drops its velocity", {0x81, 61, 64}, {"note 61 1 off 0"}, {"note 61 1 off 0"}},
        {"cc 64", {0xB0, 7, 64}, {"cc 7 0 64 " + unit(0.5)}, {"cc 7 0 64 " + unit(0.5), "main report 7", "main fire 7"}},
        {"cc 127", {0xB0, 7, 127}, {"cc 7 0 127 " + unit(1.0)}, {"cc 7 0 127 " + unit(1.0), "main report 7", "main fire 7"}},
        {"cc 0", {0xB0, 7, 0}, {"cc 7 0 0 " + unit(0.0)}, {"cc 7 0 0 " + unit(0.0), "main report 7", "main fire 7"}},
        {"cc 96", {0xB0, 7, 96}, {"cc 7 0 96 " + unit(0.5 + 32.0 / 126.0)},
         {"cc 7 0 96 " + unit(0.5 + 32.0 / 126.0), "main report 7", "main fire 7"}},
        {"program change", {0xC3, 5}, {"program 5 3"}, {"program 5 3", "main program 5"}},
        {"pitch bend at centre", {0xE0, 0x00, 0x40}, {"bend 0 8192"}, {"bend 0 8192", "main bend 8192"}},
        {"channel pressure", {0xD0, 40}, {}, {}},
        {"polyphonic pressure", {0xA0, 60, 40}, {}, {}},
        {"system exclusive", {0xF0, 0x7E, 0xF7}, {}, {}},
        {"a short message", {0xB0, 7}, {}, {}},
    };
    for (const Row& row : rows) {
        auto project = Project::create();
        auto manager = std::make_shared<RecordingManager>();
        project->setMidiManager(manager);
        auto module = MIDIModule::create();
        module->setProject(project);
        module->handleIncomingEvent(event(row.bytes));
        EXPECT_EQ(manager->calls, row.fast) << row.what;
        MainQueue::drain();
        EXPECT_EQ(manager->calls, row.after) << row.what;
    }
}

TEST(MIDIModuleTest, MainQueueWorkOnlyWhenTheManagerAsksForIt) {
    struct Row {
        const char* what;
        bool needsMain, triggerLearning, learning;
        std::vector<std::string> mainSteps;
    };
    for (const Row& row : std::vector<Row>{
             {"no learning, encoders or triggers", false, true, true, {}},
             {"both learns pending", true, true, true, {"main report 9", "main trigger learn 9"}},
             {"a controller learn", true, false, true, {"main report 9", "main learn 9"}},
         }) {
        auto project = Project::create();
        auto manager = std::make_shared<RecordingManager>();
        manager->ccNeedsMain = row.needsMain;
        manager->triggerLearning = row.triggerLearning;
        manager->learning = row.learning;
        project->setMidiManager(manager);
        auto module = MIDIModule::create();
        module->setProject(project);
        module->handleIncomingEvent(event({0xB0, 9, 10}));
        MainQueue::drain();
        ASSERT_FALSE(manager->calls.empty()) << row.what;
        std::vector<std::string> steps(manager->calls.begin() + 1, manager->calls.end());
        EXPECT_EQ(steps, row.mainSteps) << row.what;
    }
    auto project = Project::create();
    auto manager = std::make_shared<RecordingManager>();
    manager->bendNeedsMain = false;
    project->setMidiManager(manager);
    auto module = MIDIModule::create();
    module->setProject(project);
    module->handleIncomingEvent(event({0xE0, 0, 0x40}));
    MainQueue::drain();
    EXPECT_EQ(manager->calls, (std::vector<std::string>{"bend 0 8192"}));
}

TEST(MIDIModuleTest, WithoutAProjectNothingHappens) {
    auto module = MIDIModule::create();
    auto project = Project::create();
    auto manager = std::make_shared<RecordingManager>();
    project->setMidiManager(manager);
    for (auto bytes : std::vector<std::vector<uint8_t>>{{0xB0, 1, 2}, {0xE0, 1, 2}, {0x90, 1, 2}, {0xC0, 1}})
        module->handleIncomingEvent(event(bytes));
    MainQueue::drain();
    EXPECT_TRUE(manager->calls.empty());

    // A main step loads the project when it runs.
    module->handleIncomingEvent(event({0x90, 1, 2}));
    module->setProject(project);
    MainQueue::drain();
    EXPECT_EQ(manager->calls, (std::vector<std::string>{"main note 1 0"}));
}

TEST(MIDIModuleTest, BatchesRunInOrderOnTheProcessingQueue) {
    auto project = Project::create();
    auto manager = std::make_shared<RecordingManager>();
    manager->ccNeedsMain = false;
    project->setMidiManager(manager);
    auto module = MIDIModule::create();
    module->setProject(project);
    module->receiveBatch({event({0xB0, 1, 1}), event({0xB0, 2, 2}), event({0x80, 3, 3})});
    module->midiProcessingQueue().sync([] {});
    ASSERT_EQ(manager->calls.size(), 3u);
    EXPECT_EQ(manager->calls[2], "note 3 0 off 0");
    EXPECT_EQ(manager->calls[0].rfind("cc 1 ", 0), 0u);
}

TEST(MIDIModuleTest, SettingsReachTheRenderSideAndTheFaders) {
    auto module = MIDIModule::create();
    EXPECT_FALSE(module->renderClockEnabled());
    module->isMIDIClockEnabled = true;
    EXPECT_TRUE(module->renderClockEnabled());
    module->isMIDIClockEnabled = false;
    EXPECT_FALSE(module->renderClockEnabled());

    module->controllerSmoothing = 0.2f;  // no project: only stored
    EXPECT_EQ(module->controllerSmoothing.get(), 0.2f);
    auto project = Project::create();
    auto track = Track::create({Chain::create()}, false, false);
    project->tracks = {track};
    module->setProject(project);
    module->controllerSmoothing = 0.3f;
    EXPECT_EQ(track->fader()->manualSmoothing(), 0.3f);
    testing::settle();
}

// Counts what reaches it from the processing queue only.
struct CountingManager final : MIDIParameterMappings {
    std::atomic<int> changes{0};
    void receiveControlChange(uint8_t, uint8_t, uint8_t, float) override { ++changes; }
    bool needsMainActorForCC() const override { return false; }
};

TEST(MIDIModuleTest, ManagersAndProjectsChangeWhileEventsArrive) {
    // Run under ThreadSanitizer this shows the swap on the main thread racing the dispatch.
    auto module = MIDIModule::create();
    auto project = Project::create();
    module->setProject(project);
    std::vector<std::shared_ptr<CountingManager>> managers;
    for (int round = 0; round < 50; ++round) {
        module->receiveBatch(std::vector<MIDIEvent>(20, event({0xB0, 7, 64})));
        managers.push_back(std::make_shared<CountingManager>());
        project->setMidiManager(managers.back());
        if (round % 10 == 0) module->setProject(round % 20 == 0 ? std::weak_ptr<Project>() : project);
    }
    module->setProject(project);
    module->midiProcessingQueue().sync([] {});
    int received = 0;
    for (const auto& manager : managers) received += manager->changes.load();
    EXPECT_LE(received, 50 * 20);
    const int before = managers.back()->changes.load();
    module->receiveBatch({event({0xB0, 7, 1})});
    module->midiProcessingQueue().sync([] {});
    EXPECT_EQ(managers.back()->changes.load(), before + 1) << "events after the swap reach the new manager";
    testing::settle();
}

TEST(MIDIModuleTest, UnitIntervalOfControllerValues) {
    EXPECT_EQ(MIDIModule::unitInterval(0), 0.0f);
    EXPECT_EQ(MIDIModule::unitInterval(64), 0.5f);
    EXPECT_EQ(MIDIModule::unitInterval(65), static_cast<float>(0.5 + 1.0 / 126.0));
    EXPECT_EQ(MIDIModule::unitInterval(126), static_cast<float>(0.5 + 62.0 / 126.0));
    EXPECT_EQ(MIDIModule::unitInterval(127), 1.0f);
    EXPECT_EQ(MIDIModule::unitInterval(200), 1.0f) << "out of range is held at the top";
}

}  // namespace
}  // namespace quillora
