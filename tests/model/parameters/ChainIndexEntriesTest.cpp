#include "model/parameters/ChainIndexEntries.h"

#include <gtest/gtest.h>

#include "model/chain/Chain.h"
#include "model/chain/ChainStateSnapshot.h"
#include "model/chain/ChainStateSnapshotManager.h"
#include "model/parameters/ParameterIndexable.h"
#include "model/values/ChainMacro.h"
#include "tests/model/parameters/FakeIndexedRenderer.h"
#include "tests/model/parameters/IndexFieldFill.h"
#include "tests/model/support/RenderFrameDriver.h"

namespace quillora {
namespace {

using testing::join;
using testing::pathsOf;

struct Listed final : ParameterIndexable {
    explicit Listed(std::string label) : label(std::move(label)) {}
    std::string label;
    std::shared_ptr<FloatValue> value = FloatValue::create(0);
    std::vector<ParameterIndexEntry> parameterIndexEntries(const std::string& prefix) const override {
        return {ParameterIndexEntry::initFloat(value, prefix + " \u2192 " + label)};
    }
};

TEST(ChainIndexEntriesTest, TriggerMacrosSnapshotsThenTheThreeSlotLists) {
    auto chain = Chain::create();
    EXPECT_EQ(pathsOf(ChainIndexEntries::entries(*chain, "C")),
              (std::vector<std::string>{join({"C", "Trigger"}), join({"C", "Snapshot Next"}),
                                        join({"C", "Snapshot Prev"}), join({"C", "Snapshot Random"})}));
    chain->macros = Chain::MacroList{ChainMacro::create("Size")};
    chain->videoEffects =
        Chain::EffectList{testing::slotWith(ISFRenderWrapper::Kind::isf, "Blur", {testing::floatNamed("radius")}),
                          testing::slotWith(ISFRenderWrapper::Kind::isf, "Blur", {testing::floatNamed("radius")})};
    chain->preFeedback =
        Chain::EffectList{testing::slotWith(ISFRenderWrapper::Kind::isf, "Key", {testing::floatNamed("level")})};
    chain->postFeedback =
        Chain::EffectList{testing::slotWith(ISFRenderWrapper::Kind::isf, "Glow", {testing::floatNamed("amount")})};
    auto entries = ChainIndexEntries::entries(*chain, "Lights \u2192 Chain 2");
    auto paths = pathsOf(entries);
    EXPECT_EQ(paths, (std::vector<std::string>{
                         join({"Lights", "Chain 2", "Trigger"}), join({"Lights", "Chain 2", "Size"}),
                         join({"Lights", "Chain 2", "Snapshot Next"}), join({"Lights", "Chain 2", "Snapshot Prev"}),
                         join({"Lights", "Chain 2", "Snapshot Random"}), join({"Lights", "Chain 2", "Blur", "radius"}),
                         join({"Lights", "Chain 2", "Blur", "Dry/Wet"}), join({"Lights", "Chain 2", "Blur", "Black Out"}),
                         join({"Lights", "Chain 2", "Blur", "radius"}), join({"Lights", "Chain 2", "Blur", "Dry/Wet"}),
                         join({"Lights", "Chain 2", "Blur", "Black Out"}), join({"Lights", "Chain 2 Pre", "Key", "level"}),
                         join({"Lights", "Chain 2 Pre", "Key", "Dry/Wet"}), join({"Lights", "Chain 2 Pre", "Key", "Black Out"}),
                         join({"Lights", "Chain 2 Post", "Glow", "amount"}), join({"Lights", "Chain 2 Post", "Glow", "Dry/Wet"}),
                         join({"Lights", "Chain 2 Post", "Glow", "Black Out"})}));
    // Two slots of one name: equal paths, different ids.
    EXPECT_NE(entries[5].id, entries[8].id);
    EXPECT_NE(entries[6].id, entries[9].id);
    testing::settle();
}

TEST(ChainIndexEntriesTest, FilledSnapshotSlotsKeepTheirNumbers) {
    auto chain = Chain::create();
    auto second = ChainStateSnapshot::create();
    auto third = ChainStateSnapshot::create();
    chain->stateSnapshotManager.get()->setSlots({nullptr, second, third});
    auto entries = ChainIndexEntries::entries(*chain, "C");
    EXPECT_EQ(pathsOf(entries), (std::vector<std::string>{join({"C", "Trigger"}), join({"C", "Snapshot Next"}),
                                                          join({"C", "Snapshot Prev"}), join({"C", "Snapshot Random"}),
                                                          join({"C", "Snapshot 2"}), join({"C", "Snapshot 3"})}));
    EXPECT_EQ(entries[4].id, second->trigger()->id());
    EXPECT_EQ(entries[5].id, third->trigger()->id());
    EXPECT_FALSE(entries[5].readManualValue);
    testing::settle();
}

TEST(ChainIndexEntriesTest, ObjectsFollowTheSlotsInTheirOrder) {
    ChainIndexEntries::Objects objects;
    objects.scene3DCamera = testing::filled(Scene3DCameraIndexEntries::cameraLayout());
    objects.pointFields = std::make_shared<Listed>("Field");
    objects.pendingPointOperators = std::make_shared<Listed>("Op");
    objects.geometryGenerator = std::make_shared<Listed>("Shape");
    ChainIndexEntries::Scene3DObject cloud;
    cloud.name = "Cloud";
    cloud.opacity = FloatValue::create(1);
    cloud.renderOutputs = std::make_shared<Listed>("Output");
    cloud.pointOperators = std::make_shared<Listed>("Noise");
    objects.scene3DObjects.push_back(cloud);
    cloud.supportsPointOperators = true;
    objects.scene3DObjects.push_back(cloud);
    auto paths = pathsOf(ChainIndexEntries::objectEntries(objects, "C"));
    EXPECT_EQ(paths, (std::vector<std::string>{join({"C", "3D Camera", "Pos X"}),
                                               join({"C", "3D Camera", "Pos Y"}),
                                               join({"C", "3D Camera", "Pos Z"}),
                                               join({"C", "3D Camera", "Rot X"}),
                                               join({"C", "3D Camera", "Rot Y"}),
                                               join({"C", "3D Camera", "Target X"}),
                                               join({"C", "3D Camera", "Target Y"}),
                                               join({"C", "3D Camera", "Target Z"}),
                                               join({"C", "3D Camera", "Distance"}),
                                               join({"C", "3D Camera", "Azimuth"}),
                                               join({"C", "3D Camera", "Elevation"}),
                                               join({"C", "3D Camera", "FOV"}),
                                               join({"C", "Field"}),
                                               join({"C", "Pending point behaviour", "Op"}),
                                               join({"C", "Geometry", "Shape"}),
                                               join({"C", "Cloud", "Opacity"}),
                                               join({"C", "Cloud", "Noise"}),
                                               join({"C", "Cloud", "Opacity"}),
                                               join({"C", "Cloud", "Output"}),
                                               join({"C", "Cloud", "Noise"})}));
}

TEST(ChainIndexEntriesTest, ACycleOfNestedChainsStopsAtTheDepthLimit) {
    auto chain = Chain::create();
    auto holder = VideoEffect::createEffect(ISFRenderWrapper::chain(chain));
    chain->videoEffects = Chain::EffectList{holder};
    auto entries = ChainIndexEntries::entries(*chain, "C");
    EXPECT_GT(entries.size(), 4u);
    EXPECT_LT(entries.size(), 4u * (ChainIndexEntries::maximumDepth + 2) + 2u * (ChainIndexEntries::maximumDepth + 2));
    chain->videoEffects = Chain::EffectList{};  // break the cycle so both can be released
    testing::settle();
}

}  // namespace
}  // namespace quillora
