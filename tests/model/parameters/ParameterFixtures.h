#pragma once

#include <fstream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/coding/JSONCoding.h"

namespace quillora::testing {

// A stored form from tests/fixtures/parameters.
inline nlohmann::json parameterFixture(const std::string& name) {
    std::ifstream file(std::string(QUILLORA_FIXTURES_DIR) + "/parameters/" + name);
    std::stringstream text;
    text << file.rdbuf();
    return parseJSON(text.str());
}

}  // namespace quillora::testing
