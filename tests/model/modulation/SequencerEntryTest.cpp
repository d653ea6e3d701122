#include "model/modulation/SequencerEntry.h"

#include <gtest/gtest.h>

#include "model/modulation/GlobalSequencer.h"
#include "model/modulation/ManualModSources.h"
#include "model/modulation/Sequencer.h"
#include "model/parameters/ParameterIndexEntry.h"
#include "model/values/CombineLayer.h"
#include "model/values/FloatValue.h"
#include "tests/model/support/RenderFrameDriver.h"

namespace quillora {
namespace {

ParameterIndexEntry entryFor(const std::shared_ptr<FloatValue>& value, std::string path) {
    ParameterIndexEntry entry;
    entry.id = value->id();
    entry.path = std::move(path);
    entry.floatValue = value;
    entry.readLocalSequencer = [value] { return value->sequencer(); };
    return entry;
}

TEST(SequencerEntryTest, GlobalSequencersAreListedWithTheirChannels) {
    auto sources = std::make_shared<ManualModSources>();
    sources->addGlobalSequencer();
    sources->addGlobalSequencer();
    std::vector<SequencerEntry> entries = SequencerEntry::globalSequencerEntries(*sources);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[1].title, "Global SEQ 2");
    EXPECT_EQ(entries[1].globalChannel, 1);
    EXPECT_FALSE(entries[1].path);
    EXPECT_EQ(entries[1].sequencer, sources->globalSequencers()[1]->sequencer);
    testing::settle();
}

TEST(SequencerEntryTest, ParametersAndTheirLayersByPath) {
    auto value = FloatValue::create(0.5f);
    value->setSequencer(Sequencer::create());
    auto layerInput = FloatValue::create(0.2f);
    layerInput->setMap(ParameterSourceData(ParameterSource::sequencer, 0));
    value->addCombineLayer(CombineOp::multiply, layerInput);
    auto shared = FloatValue::create(0.1f);
    shared->setSequencer(layerInput->sequencer());  // the same sequencer reached twice
    auto unsequenced = FloatValue::create(0.3f);

    std::vector<SequencerEntry> entries = SequencerEntry::sequencerEntries(
        {entryFor(value, "Track 1 \u2192 Blur \u2192 Amount \u2192 Radius"), entryFor(unsequenced, "Alone"),
         entryFor(shared, "Track 2 \u2192 Level")});
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].title, "Radius");
    EXPECT_EQ(entries[0].path, "Track 1 \u00B7 Blur \u00B7 Amount");
    EXPECT_EQ(entries[0].promotableParameter, value);
    EXPECT_EQ(entries[0].scale, value->scale());
    EXPECT_EQ(entries[1].title, "Radius \u00B7 Source 2");
    EXPECT_EQ(entries[1].path, "Track 1 \u00B7 Blur \u00B7 Amount");
    EXPECT_EQ(entries[1].promotableParameter, layerInput);
    testing::settle();
}

}  // namespace
}  // namespace quillora
