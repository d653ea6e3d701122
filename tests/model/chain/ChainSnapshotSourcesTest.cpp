#include "model/chain/ChainSnapshotSources.h"

#include <gtest/gtest.h>

#include "model/chain/Chain.h"
#include "model/modulation/SnapshotAccessors.h"
#include "model/values/BoolValue.h"
#include "model/values/FloatValue.h"
#include "tests/model/support/RenderFrameDriver.h"

namespace quillora {
namespace {

using Sources = ChainSnapshotSources;

// A provider of one choice, as a 3-D object's renderer would offer it.
class ChoiceProvider final : public SnapshotDiscreteProviding {
public:
    explicit ChoiceProvider(std::string key) : key_(std::move(key)) {}
    std::vector<SnapshotToggle> snapshotToggles() const override { return {}; }
    std::vector<SnapshotChoice> snapshotChoices() const override {
        return {SnapshotChoice{key_, [] { return std::optional<std::string>("0"); }, [](const std::string&) {}}};
    }

private:
    std::string key_;
};

Sources::PointOperator pointOperator(bool unknown = false, std::vector<Sources::PointOperator> children = {}) {
    return {UUID::random(), BoolValue::create(true), FloatValue::create(1), unknown, std::move(children)};
}

Sources::Scene3DObject object(std::string name) {
    Sources::Scene3DObject made;
    made.index.name = std::move(name);
    made.index.opacity = FloatValue::create(1);
    auto enabled = std::make_shared<bool>(true);
    made.readIsEnabled = [enabled] { return *enabled; };
    made.writeIsEnabled = [enabled](bool on) { *enabled = on; };
    return made;
}

TEST(ChainSnapshotSourcesTest, AChainWithout3DContentOffersNoFadesOrHeldSections) {
    auto chain = Chain::create();
    Sources::Objects none = Sources::objectsOf(*chain);
    EXPECT_TRUE(Sources::snapshotFadeSwitches(*chain, none).empty());
    EXPECT_TRUE(Sources::snapshotHeldSections(*chain, none).empty());
    EXPECT_TRUE(Sources::snapshotDiscreteProviders(*chain, none).empty());
    EXPECT_TRUE(Sources::unsavedSnapshotToggles(*chain, none, {"anything.visible"}).empty());
    testing::settle();
}

TEST(ChainSnapshotSourcesTest, ObjectsGiveVisibilityOpacityAndOperatorSwitches) {
    auto chain = Chain::create();
    Sources::Objects objects;
    Sources::Scene3DObject lamp = object("Lamp");
    Sources::PointOperator child = pointOperator();
    Sources::PointOperator unknownChild = pointOperator(true);
    lamp.pointOperators = {pointOperator(false, {child, unknownChild}), pointOperator(true, {pointOperator()})};
    objects.scene3DObjects = {lamp};

    std::vector<Sources::PointOperator> listed = Sources::snapshotPointOperators(lamp);
    ASSERT_EQ(listed.size(), 2u) << "an unknown operator and its children offer nothing";
    EXPECT_EQ(listed[1].id, child.id);

    std::vector<ParameterIndexEntry> entries = Sources::snapshotIndexEntries(*chain, objects);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].path, "Lamp \u2192 Opacity");
    EXPECT_EQ(entries[0].id, lamp.index.opacity->id());

    std::string visible = lamp.index.opacity->id().uuidString() + ".visible";
    std::vector<SnapshotToggle> toggles = Sources::snapshotToggles(*chain, objects);
    ASSERT_EQ(toggles.size(), 1u);
    EXPECT_EQ(toggles[0].key, visible);
    toggles[0].write(false);
    EXPECT_FALSE(toggles[0].read());

    std::vector<SnapshotFadeSwitch> fades = Sources::snapshotFadeSwitches(*chain, objects);
    ASSERT_EQ(fades.size(), 3u);
    EXPECT_EQ(fades[0].key, visible);
    EXPECT_EQ(fades[0].amount, lamp.index.opacity);
    EXPECT_EQ(fades[2].key, child.id.uuidString() + ".enabled");

    // Operators the snapshot did not store are switched off when it knows their object.
    std::vector<SnapshotToggle> unsaved =
        Sources::unsavedSnapshotToggles(*chain, objects, {visible, Sources::snapshotEnabledKey(listed[0])});
    ASSERT_EQ(unsaved.size(), 1u);
    EXPECT_EQ(unsaved[0].key, Sources::snapshotEnabledKey(child));
    EXPECT_TRUE(Sources::unsavedSnapshotToggles(*chain, objects, {"OTHER.visible"}).empty());
    testing::settle();
}

TEST(ChainSnapshotSourcesTest, ChoicesApplyAtTheStartOfWhatASwitchTurnsOn) {
    auto chain = Chain::create();
    Sources::Objects objects;
    Sources::Scene3DObject lamp = object("Lamp");
    lamp.providers = {std::make_shared<ChoiceProvider>("lampQuality")};
    objects.scene3DObjects = {lamp};
    std::string visible = lamp.index.opacity->id().uuidString() + ".visible";

    struct Row {
        std::set<std::string> keysOn;
        std::string choice;
        bool atStart;
    };
    for (const Row& row : {
             Row{{"ABC.colorizer"}, "ABC.palette", true},
             Row{{"ABC.colorizer"}, "ABC.palette.inner", true},
             Row{{"ABC.other"}, "ABC.palette", false},
             Row{{"ABC.colorizer"}, "ABC", false},
             Row{{visible}, "lampQuality", true},
             Row{{}, "lampQuality", false},
         }) {
        auto test = Sources::snapshotChoiceAppliesAtStart(*chain, objects, row.keysOn);
        EXPECT_EQ(test(row.choice), row.atStart) << row.choice;
    }
    testing::settle();
}

}  // namespace
}  // namespace quillora
