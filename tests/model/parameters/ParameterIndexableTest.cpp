#include "model/parameters/ParameterIndexable.h"

#include <gtest/gtest.h>

#include "model/values/BoolValue.h"
#include "model/values/FloatValue.h"

namespace quillora {
namespace {

struct TwoValues final : ParameterIndexable {
    std::shared_ptr<FloatValue> level = FloatValue::create(0);
    std::shared_ptr<BoolValue> on = BoolValue::create(false);
    std::vector<ParameterIndexEntry> parameterIndexEntries(const std::string& prefix) const override {
        return {ParameterIndexEntry::initFloat(level, prefix + " \u2192 Level"),
                ParameterIndexEntry::initBool(on, prefix + " \u2192 On")};
    }
};

TEST(ParameterIndexableTest, IdsInListOrderAndRenewedTogether) {
    TwoValues owner;
    EXPECT_EQ(owner.parameterIds(), (std::vector<UUID>{owner.level->id(), owner.on->id()}));
    std::vector<UUID> before = owner.parameterIds();
    owner.reassignParameterIds();
    std::vector<UUID> after = owner.parameterIds();
    ASSERT_EQ(after.size(), 2u);
    EXPECT_NE(after[0], before[0]);
    EXPECT_NE(after[1], before[1]);
    EXPECT_EQ(after[0], owner.level->id());
}

}  // namespace
}  // namespace quillora
