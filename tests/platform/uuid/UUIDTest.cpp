#include "platform/uuid/UUID.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <stdexcept>
#include <unordered_set>

namespace quillora {
namespace {

const UUID dnsNamespace = *UUID::fromString("6ba7b810-9dad-11d1-80b4-00c04fd430c8");

struct NameBasedCase {
    const char* name;
    const char* expected;  // from Python's uuid.uuid5
};

TEST(UUIDTest, NameBasedMatchesReferenceVectors) {
    const NameBasedCase cases[] = {
        {"python.org", "886313E1-3B8A-5372-9B90-0C9AEE199E5D"},
        {"", "4EBD0208-8328-5D69-8C44-EC50939C0967"},
        {"fluidSim.enabled", "93E967BA-5EA5-5F95-9148-AF001615CD10"},
        {"Fluidsim.enabled", "62833D39-157C-579A-848B-1AB10F523396"},
        {"caf\xC3\xA9", "5E2E2331-A683-5E18-B56D-666E31574B41"},
        {"op-copy:6BA7B810-9DAD-11D1-80B4-00C04FD430C8", "16BA468D-5C9D-5CEC-8298-0FC62F82466A"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(UUID::initNameBased(dnsNamespace, c.name).uuidString(), c.expected) << c.name;
    }
    auto other = *UUID::fromString("123E4567-E89B-12D3-A456-426614174000");
    EXPECT_EQ(UUID::initNameBased(other, "camera").uuidString(), "679B3356-6684-55AE-B24B-3F8740441201");
}

TEST(UUIDTest, AFailedDigestGivesNoIdentifier) {
    // Asking for a provider that is not loaded makes every digest fail, as a system without SHA-1 would.
    ASSERT_EQ(EVP_set_default_properties(nullptr, "fips=yes"), 1);
    struct Restore {
        ~Restore() { EVP_set_default_properties(nullptr, ""); }
    } restore;
    EXPECT_THROW(UUID::initNameBased(dnsNamespace, "camera"), std::runtime_error);
}

TEST(UUIDTest, NameBasedIsStableAndCaseSensitive) {
    auto a = UUID::initNameBased(dnsNamespace, "op.noise.id");
    EXPECT_EQ(a, UUID::initNameBased(dnsNamespace, "op.noise.id"));
    EXPECT_NE(a, UUID::initNameBased(dnsNamespace, "op.Noise.id"));
    auto embedded = UUID::random();
    std::string upper = "dedupe:" + embedded.uuidString();
    std::string lower = upper;
    for (auto& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    EXPECT_NE(UUID::initNameBased(dnsNamespace, upper), UUID::initNameBased(dnsNamespace, lower));
}

TEST(UUIDTest, EveryNameBasedResultHasVersionFiveAndRfcVariant) {
    for (int i = 0; i < 200; ++i) {
        auto text = UUID::initNameBased(UUID::random(), "name" + std::to_string(i)).uuidString();
        EXPECT_EQ(text[14], '5');
        EXPECT_NE(std::string("89AB").find(text[19]), std::string::npos) << text;
    }
}

TEST(UUIDTest, TextFormRoundTripsAndRejectsMalformedText) {
    auto id = UUID::random();
    EXPECT_EQ(UUID::fromString(id.uuidString()), id);
    EXPECT_EQ(id.uuidString().size(), 36u);
    for (const char* bad : {"", "6ba7b810-9dad-11d1-80b4-00c04fd430c", "6ba7b810x9dad-11d1-80b4-00c04fd430c8",
                            "6ba7b810-9dad-11d1-80b4-00c04fd430cg", "{6ba7b810-9dad-11d1-80b4-00c04fd430c8}"}) {
        EXPECT_FALSE(UUID::fromString(bad).has_value()) << bad;
    }
}

TEST(UUIDTest, RandomIdentifiersAreVersionFourAndDistinct) {
    std::unordered_set<UUID> seen;
    for (int i = 0; i < 1000; ++i) {
        auto id = UUID::random();
        EXPECT_EQ(id.uuidString()[14], '4');
        EXPECT_NE(std::string("89AB").find(id.uuidString()[19]), std::string::npos);
        EXPECT_TRUE(seen.insert(id).second);
    }
}

}  // namespace
}  // namespace quillora

namespace quillora {
namespace {

TEST(UUIDTest, PickSeedIsTheFirstEightBytesBigEndian) {
    auto id = UUID::fromString("01234567-89AB-CDEF-8000-00000000FFFF");
    ASSERT_TRUE(id);
    EXPECT_EQ(id->firstEightBytes(), 0x0123456789ABCDEFull);
    EXPECT_EQ(UUID::fromString("FFFFFFFF-FFFF-FFFF-0000-000000000000")->firstEightBytes(), ~0ull);
}

}  // namespace
}  // namespace quillora
