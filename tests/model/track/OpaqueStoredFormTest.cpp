#include "model/track/OpaqueStoredForm.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace quillora {
namespace {

using nlohmann::json;

const char* objectA = "11111111-1111-4111-8111-111111111111";
const char* objectB = "22222222-2222-4222-8222-222222222222";

TEST(OpaqueStoredFormTest, IdentifierAndKeys) {
    OpaqueStoredForm form(json{{"id", objectA}, {"name", "x"}});
    EXPECT_EQ(form.identifier(), UUID::fromString(objectA));
    EXPECT_EQ(form.keys(), (std::set<std::string>{"id", "name"}));
    EXPECT_EQ(OpaqueStoredForm(json{{"id", "nope"}}).identifier(), std::nullopt);
    EXPECT_EQ(OpaqueStoredForm(json::array()).identifier(), std::nullopt);
    EXPECT_TRUE(OpaqueStoredForm().keys().empty());
}

TEST(OpaqueStoredFormTest, CopiesAreIndependentAfterAChange) {
    OpaqueStoredForm original(json{{"id", objectA}});
    OpaqueStoredForm copy = original;
    UUID fresh = UUID::random();
    copy.setIdentifier(fresh);
    EXPECT_EQ(original.identifier(), UUID::fromString(objectA));
    EXPECT_EQ(copy.identifier(), fresh);
    EXPECT_FALSE(original == copy);
}

TEST(OpaqueStoredFormTest, RefreshingIsConsistentAndReferencesFollow) {
    OpaqueStoredForm first(json{{"id", objectA}, {"child", {{"id", objectA}}}, {"target", objectB}, {"note", "keep"}});
    OpaqueStoredForm second(json{{"id", objectB}, {"refs", json::array({objectA})}});
    std::map<UUID, UUID> replacements;
    first.refreshIdentifiers(replacements);
    second.refreshIdentifiers(replacements);
    ASSERT_EQ(replacements.size(), 2u);
    EXPECT_EQ(first.json()["id"], first.json()["child"]["id"]);
    EXPECT_NE(first.json()["id"], objectA);
    // References outside "id" keys are untouched until rewritten.
    EXPECT_EQ(first.json()["target"], objectB);
    first.rewriteReferences(replacements);
    second.rewriteReferences(replacements);
    EXPECT_EQ(first.json()["target"], second.json()["id"]);
    EXPECT_EQ(second.json()["refs"][0], first.json()["id"]);
    EXPECT_EQ(first.json()["note"], "keep");
}

}  // namespace
}  // namespace quillora
