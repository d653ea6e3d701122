#include "model/parameters/ParameterIDFanOut.h"

#include <gtest/gtest.h>

#include <string>

#include "model/chain/Chain.h"
#include "tests/model/parameters/FakeIndexedRenderer.h"
#include "tests/model/support/RenderFrameDriver.h"

namespace quillora {
namespace {

struct FakeMIDIMap {
    UUID parameterID;
    int controller = 0;
    static std::shared_ptr<FakeMIDIMap> copyForParameter(const FakeMIDIMap& map, const UUID& target) {
        return std::make_shared<FakeMIDIMap>(FakeMIDIMap{target, map.controller});
    }
};

struct KeyboardMap {
    UUID id = UUID::random();
    UUID parameterID;
    std::string key;
    int keyMode = 0;
    bool invertInput = false;
    const std::string& keyMapping() const { return key; }
    int mode() const { return keyMode; }
    static std::shared_ptr<KeyboardMap> create(const UUID& parameter, std::string key, int mode) {
        auto map = std::make_shared<KeyboardMap>();
        map->parameterID = parameter;
        map->key = std::move(key);
        map->keyMode = mode;
        return map;
    }
};

TEST(ParameterIDFanOutTest, PairsAsFarAsTheShorterList) {
    UUID a = UUID::random(), b = UUID::random(), c = UUID::random(), x = UUID::random(), y = UUID::random();
    auto fanOut = ParameterIDFanOut::init({a, b, c}, {x, y});
    EXPECT_EQ(fanOut.entries, (std::vector<ParameterIDFanOut::Entry>{{a, x}, {b, y}}));
    EXPECT_TRUE(ParameterIDFanOut::init({}, {}).entries.empty());
}

TEST(ParameterIDFanOutTest, ValuesMIDIAndKeyboardMapsMoveToTheTargets) {
    UUID a = UUID::random(), b = UUID::random(), x = UUID::random(), y = UUID::random();
    auto fanOut = ParameterIDFanOut::init({a, b}, {x, y});
    auto value = std::make_shared<int>(7);
    auto values = fanOut.fanOutValues(std::unordered_map<UUID, std::shared_ptr<int>>{{a, value}});
    ASSERT_EQ(values.size(), 1u);
    EXPECT_EQ(values.at(x), value);  // the same object

    auto midi = fanOut.fanOutMIDIMaps(
        std::unordered_map<UUID, std::shared_ptr<FakeMIDIMap>>{{b, std::make_shared<FakeMIDIMap>(FakeMIDIMap{b, 12})}});
    ASSERT_EQ(midi.size(), 1u);
    EXPECT_FALSE(midi.contains(b));
    EXPECT_EQ(midi.at(y)->parameterID, y);
    EXPECT_EQ(midi.at(y)->controller, 12);

    auto source = KeyboardMap::create(a, "K", 2);
    source->invertInput = true;
    auto keys = fanOut.fanOutKeyboardMaps(std::unordered_map<UUID, std::shared_ptr<KeyboardMap>>{{a, source}});
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_EQ(keys.at(x)->parameterID, x);
    EXPECT_EQ(keys.at(x)->key, "K");
    EXPECT_EQ(keys.at(x)->mode(), 2);
    EXPECT_FALSE(keys.at(x)->invertInput);
    EXPECT_NE(keys.at(x)->id, source->id);
    EXPECT_TRUE(fanOut.fanOutValues(std::unordered_map<UUID, int>{}).empty());
}

std::shared_ptr<VideoEffect> slot(int parameters) {
    std::vector<std::shared_ptr<Parameter>> scene;
    for (int i = 0; i < parameters; ++i) scene.push_back(testing::floatNamed("p" + std::to_string(i)));
    return testing::slotWith(ISFRenderWrapper::Kind::isf, "FX", scene);
}

TEST(ParameterIDFanOutTest, EffectListsPairSlotsOfEqualCounts) {
    auto a = slot(5), a2 = slot(5), b = slot(4), b2 = slot(6);
    auto fanOut = ParameterIDFanOut::betweenEffectLists({a, b}, {a2, b2});
    ASSERT_TRUE(fanOut);
    // The pair of equal slots: five scene parameters and the two of its blend stage.
    EXPECT_EQ(fanOut->entries.size(), 7u);
    EXPECT_FALSE(ParameterIDFanOut::betweenEffectLists({a}, {a2, b2}));
    auto chain = Chain::createWithEffects({slot(2)});
    auto longer = Chain::createWithEffects({slot(3)});
    EXPECT_FALSE(ParameterIDFanOut::betweenChains(*chain, *longer));
    auto same = Chain::createWithEffects({slot(2)});
    auto chains = ParameterIDFanOut::betweenChains(*chain, *same);
    ASSERT_TRUE(chains);
    EXPECT_EQ(chains->entries.front().source, chain->trigger->id());
    EXPECT_EQ(chains->entries.front().target, same->trigger->id());
    testing::settle();
}

}  // namespace
}  // namespace quillora
