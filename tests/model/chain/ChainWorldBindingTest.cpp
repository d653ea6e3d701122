#include "model/chain/ChainWorldBinding.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/coding/JSONCoding.h"

namespace quillora {
namespace {

using nlohmann::json;
using Slot = ChainWorldBinding::Slot;

const char* slotId = "3F2504E0-4F89-41D3-9A0C-0305E82C3301";

ChainWorldBinding read(const json& stored) { return decodeFromJSON<ChainWorldBinding>(stored); }

TEST(ChainWorldBindingTest, ReadingSlots) {
    UUID id = *UUID::fromString(slotId);
    struct Row {
        json camera;
        Slot expected;
    };
    const Row rows[] = {
        {{{"mode", "pinned"}, {"slot", slotId}}, Slot::pinned(id)},
        {{{"mode", "recall"}, {"slot", slotId}}, Slot::recall(id)},
        {{{"mode", "Recall"}, {"slot", slotId}}, Slot::followWorld()},
        {{{"mode", "pinned"}}, Slot::followWorld()},
        {{{"slot", slotId}}, Slot::followWorld()},
        {{{"mode", "pinned"}, {"slot", "nope"}}, Slot::followWorld()},
        {7, Slot::followWorld()},
    };
    for (const Row& row : rows) {
        ChainWorldBinding binding = read({{"camera", row.camera}});
        EXPECT_EQ(binding.camera, row.expected) << row.camera.dump();
        EXPECT_EQ(binding.lightRig, Slot::followWorld());
        EXPECT_EQ(binding.atmosphere, Slot::followWorld());
    }
    EXPECT_EQ(read({{"Camera", {{"mode", "pinned"}, {"slot", slotId}}}}), ChainWorldBinding::defaultBinding());
    EXPECT_THROW(read(json::array()), DecodingError);
}

TEST(ChainWorldBindingTest, WritingAlwaysHasTheThreeKeys) {
    ChainWorldBinding binding = read({{"camera", {{"mode", "pinned"}, {"slot", slotId}}}, {"Camera", 1}});
    EXPECT_EQ(encodeToJSON(binding), json::parse(R"({"camera":{"mode":"pinned","slot":")" + std::string(slotId) +
                                                 R"("},"light_rig":{"mode":"follow"},"atmosphere":{"mode":"follow"}})"));
}

TEST(ChainWorldBindingTest, Equality) {
    UUID a = UUID::random();
    EXPECT_EQ(Slot::recall(a), Slot::recall(a));
    EXPECT_NE(Slot::recall(a), Slot::pinned(a));
    EXPECT_NE(Slot::pinned(a), Slot::pinned(UUID::random()));
    EXPECT_EQ(Slot::followWorld(), Slot::followWorld());
    ChainWorldBinding binding;
    EXPECT_EQ(binding, ChainWorldBinding::defaultBinding());
    binding.atmosphere = Slot::recall(a);
    EXPECT_NE(binding, ChainWorldBinding::defaultBinding());
}

}  // namespace
}  // namespace quillora
