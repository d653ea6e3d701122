#include "model/project/ProjectSaveData.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <unordered_set>

#include <nlohmann/json.hpp>

#include "platform/coding/Codable.h"
#include "platform/coding/JSONCoding.h"

namespace quillora {
namespace {

ProjectSaveData sample() {
    return {"Set", MediaURL::fileURL("/home/vj/Projects/Set.zor"), "/home/vj/Projects/Set.zor"};
}

TEST(ProjectSaveDataTest, EveryFieldTakesPartInEquality) {
    ProjectSaveData otherPath = sample();
    otherPath.path = "/home/vj/Projects/Set copy.zor";
    ProjectSaveData otherName = sample();
    otherName.name = "Set 2";
    EXPECT_EQ(sample(), sample());
    EXPECT_NE(sample(), otherPath);
    EXPECT_NE(sample(), otherName);
    std::unordered_set<ProjectSaveData> entries{sample(), otherPath, sample()};
    EXPECT_EQ(entries.size(), 2u);
}

TEST(ProjectSaveDataTest, StoredFormRoundTripsAndNeedsAllKeys) {
    std::string bytes = encodeToBytes(sample());
    EXPECT_EQ(nlohmann::json::parse(bytes),
              nlohmann::json::parse(
                  R"({"name":"Set","url":"file:///home/vj/Projects/Set.zor","path":"/home/vj/Projects/Set.zor"})"));
    EXPECT_EQ(decodeFromBytes<ProjectSaveData>(bytes), sample());
    const char* bad[] = {
        R"({"name":"Set","url":"file:///a.zor"})",
        R"({"url":"file:///a.zor","path":"/a.zor"})",
        R"({"name":"Set","path":"/a.zor"})",
        R"({"name":7,"url":"file:///a.zor","path":"/a.zor"})",
        R"({"name":"Set","url":"not a url","path":"/a.zor"})",
        R"([])",
    };
    for (const char* text : bad) EXPECT_THROW(decodeFromBytes<ProjectSaveData>(text), DecodingError) << text;
}

TEST(ProjectSaveDataTest, ProjectTypeNamesTheFolderPackage) {
    EXPECT_STREQ(zorProjectType().identifier, "com.tidewellForge.zor");
    EXPECT_STREQ(zorProjectType().untitledName, "Untitled.zor");
    EXPECT_EQ(&zorProjectType(), &zorProjectType());

    // The desktop's description of project folders says the same.
    std::ifstream file(std::string(QUILLORA_SOURCE_DIR) + "/app/data/quillora-project.xml");
    std::string description((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const ZorProjectType& type = zorProjectType();
    EXPECT_NE(description.find(std::string("type=\"") + type.mimeType + "\""), std::string::npos);
    EXPECT_NE(description.find(std::string("<sub-class-of type=\"") + type.conformsTo + "\"/>"), std::string::npos);
    EXPECT_NE(description.find(std::string("<glob pattern=\"*.") + type.filenameExtension + "\"/>"), std::string::npos);
}

}  // namespace
}  // namespace quillora
