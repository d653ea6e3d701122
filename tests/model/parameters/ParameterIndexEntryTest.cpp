#include "model/parameters/ParameterIndexEntry.h"

#include <gtest/gtest.h>

#include "model/modulation/ADSREnvelope.h"
#include "model/modulation/Sequencer.h"
#include "model/modulation/SequencerStepValue.h"
#include "model/values/BoolValue.h"
#include "model/values/FloatValue.h"
#include "model/values/FloatValueSimple.h"
#include "model/values/SelectValue.h"
#include "tests/model/support/RenderFrameDriver.h"

namespace quillora {
namespace {

// Milliseconds as the setting's normalised input over its range.
void setMilliseconds(FloatValueSimple& setting, float milliseconds) {
    auto [low, high] = setting.range();
    setting.setInputValue((milliseconds - low) / (high - low));
}

TEST(ParameterIndexEntryTest, ClearIfSourceTouchesOnlyThatKind) {
    auto value = FloatValue::create(0.5f);
    auto entry = ParameterIndexEntry::initFloat(value, "A");
    int changes = 0;
    auto connection = value->objectWillChange.connect([&] { ++changes; });
    entry.clearIfSource(ParameterSource::midi);
    EXPECT_EQ(changes, 0);
    value->setMap(ParameterSourceData(ParameterSource::lfo, 0));
    changes = 0;
    entry.clearIfSource(ParameterSource::midi);
    EXPECT_TRUE(value->map());
    EXPECT_EQ(changes, 0);
    entry.clearIfSource(ParameterSource::lfo);
    EXPECT_FALSE(value->map());
    EXPECT_GT(changes, 0);
    connection.disconnect();
    testing::settle();
}

TEST(ParameterIndexEntryTest, LocalSequencerOnlyWhileMappedToIt) {
    auto value = FloatValue::create(0.5f);
    auto entry = ParameterIndexEntry::initFloat(value, "A");
    value->setSequencer(Sequencer::create());
    value->setMap(ParameterSourceData(ParameterSource::lfo, 0));
    EXPECT_FALSE(entry.readLocalSequencer());
    entry.setMap(ParameterSourceData(ParameterSource::sequencer, 0));
    EXPECT_EQ(entry.readLocalSequencer(), value->sequencer());
    EXPECT_TRUE(entry.readMap());
    testing::settle();
}

TEST(ParameterIndexEntryTest, MappingSwitchFollowsTheEnabledInput) {
    auto value = FloatValue::create(0.5f);
    auto entry = ParameterIndexEntry::initFloat(value, "A");
    EXPECT_TRUE(entry.readMappingEnabled());
    ParameterSourceData mapping(ParameterSource::lfo, 0);
    mapping.mappingEnabled = false;
    value->setMap(mapping);
    EXPECT_FALSE(entry.readMappingEnabled());
    auto input = BoolValue::create(true);
    value->setMappingEnabledInput(input);
    testing::settle();
    EXPECT_EQ(entry.readMappingEnabled(), input->cachedRenderValue());
    EXPECT_TRUE(entry.readMappingEnabled());
}

TEST(ParameterIndexEntryTest, SnapshotValueIsTheManualValueUnlessDisplayed) {
    auto value = FloatValue::create(0.25f);
    auto entry = ParameterIndexEntry::initFloat(value, "A");
    value->setMap(ParameterSourceData(ParameterSource::lfo, 0));
    value->manValRender().setValue(0.9f);
    EXPECT_FLOAT_EQ(entry.readSnapshotValue(), 0.25f);
    ParameterSourceData shown(ParameterSource::lfo, 0);
    shown.displayValue = true;
    value->setMap(shown);
    EXPECT_FLOAT_EQ(entry.readSnapshotValue(), 0.9f);
    entry.writeManualValue(1.5f);
    EXPECT_FLOAT_EQ(entry.readManualValue(), 1.5f);
    testing::settle();
}

TEST(ParameterIndexEntryTest, ReassignedIdsShowAtTheNextBuild) {
    auto value = BoolValue::create(false);
    auto entry = ParameterIndexEntry::initBool(value, "A");
    UUID old = entry.id;
    entry.reassignId();
    EXPECT_NE(value->id(), old);
    EXPECT_EQ(entry.id, old);
    EXPECT_EQ(ParameterIndexEntry::initBool(value, "A").id, value->id());
    EXPECT_FALSE(entry.readManualValue);
    EXPECT_FALSE(entry.floatValue);
    auto choice = ParameterIndexEntry::initSelect(SelectValue::create({"A", "B"}, 1), "C");
    EXPECT_FALSE(choice.writeSnapshotValue);
    EXPECT_TRUE(choice.reassignId);
}

// Holding an entry, or a copy of it, keeps its value object alive: the index outlives the
// owners that were removed since it was built.
TEST(ParameterIndexEntryTest, AnEntryKeepsItsValueObjectAlive) {
    std::weak_ptr<SelectValue> gone;
    ParameterIndexEntry copy;
    {
        auto value = SelectValue::create({"A", "B"}, 0);
        gone = value;
        ParameterIndexEntry entry = ParameterIndexEntry::initSelect(value, "A");
        copy = entry;
    }
    ASSERT_FALSE(gone.expired());
    copy.setMap(ParameterSourceData(ParameterSource::lfo, 0));
    EXPECT_EQ(copy.readMap()->source, ParameterSource::lfo);
    copy.clearIfSource(ParameterSource::lfo);
    EXPECT_FALSE(copy.readMap());
    copy = ParameterIndexEntry{};
    testing::settle();
    EXPECT_TRUE(gone.expired());
}

TEST(ParameterIndexEntryTest, LabelledEntriesPairAsFarAsBothListsGo) {
    std::vector<std::shared_ptr<FloatValue>> values = {FloatValue::create(0), FloatValue::create(0),
                                                       FloatValue::create(0)};
    auto entries = ParameterIndexEntry::labelledFloatEntries(values, {"One", "Two"}, "P");
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[1].path, "P \u2192 Two");
    EXPECT_EQ(entries[1].id, values[1]->id());
    EXPECT_EQ(entries[1].floatValue, values[1]);
}

std::vector<float> stamped(size_t steps, float attack, float decay, float sustain, float release) {
    auto value = FloatValue::create(0);
    auto sequencer = Sequencer::create();
    value->setSequencer(sequencer);
    auto envelope = ADSREnvelope::create();
    setMilliseconds(envelope->attack(), attack);
    setMilliseconds(envelope->decay(), decay);
    envelope->sustain().setInputValue(sustain);
    setMilliseconds(envelope->release(), release);
    ParameterIndexEntry::initFloat(value, "A").stampADSRToSequencer(*envelope);
    std::vector<float> levels;
    for (size_t i = 0; i < steps && i < sequencer->stepValues().size(); ++i)
        levels.push_back(sequencer->stepValues()[i]->value());
    return levels;
}

TEST(ParameterIndexEntryTest, EnvelopeStampFollowsTheStagesAtStepCentres) {
    auto sequencer = Sequencer::create();
    size_t n = sequencer->stepValues().size();
    ASSERT_GT(n, 0u);
    // With zero stage times every step centre lies in the 500 ms hold.
    for (float level : stamped(n, 0, 0, 0.3f, 0)) EXPECT_FLOAT_EQ(level, 0.3f);

    // total = 100 + 100 + 500 + 300 ms; the centres of n steps sit at (i + 0.5) / n of it.
    std::vector<float> levels = stamped(n, 100, 100, 0.5f, 300);
    for (size_t i = 0; i < n; ++i) {
        double t = (i + 0.5) / static_cast<double>(n) * 1000;
        double expected = t <= 100   ? t / 100
                          : t <= 200 ? 1 - (t - 100) / 100 * 0.5
                          : t <= 700 ? 0.5
                                     : (1 - (t - 700) / 300) * 0.5;
        EXPECT_NEAR(levels[i], expected, 1e-4) << i;
    }
}

TEST(ParameterIndexEntryTest, EnvelopeStampNeedsASequencer) {
    auto value = FloatValue::create(0);
    auto envelope = ADSREnvelope::create();
    ParameterIndexEntry::initFloat(value, "A").stampADSRToSequencer(*envelope);
    EXPECT_FALSE(value->sequencer());
}

}  // namespace
}  // namespace quillora
