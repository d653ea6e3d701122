// A user-defaults file: read by a store over a private folder, every key it holds read through
// each typed getter, the envelope presets loaded from it, then a setting written; a second store
// reads the written file and writes again, which must not grow it.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fuzz/StoredFormFuzzing.h"
#include "model/modulation/ADSRPresetManager.h"
#include "platform/defaults/UserDefaults.h"

using namespace quillora;

namespace {

const std::filesystem::path& folder() {
    // Never destroyed, so that the removal at exit can still name it.
    static const std::filesystem::path* made = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "quillora-defaults-fuzz-XXXXXX").string();
        if (!mkdtemp(pattern.data())) std::abort();
        auto* path = new std::filesystem::path(pattern);
        std::atexit([] {
            std::error_code error;
            std::filesystem::remove_all(folder(), error);
        });
        return path;
    }();
    return *made;
}

// The keys the input names at its top level (the store's own reading decides what it keeps).
std::vector<std::string> keysOf(std::string_view bytes) {
    std::vector<std::string> keys{ADSRPresetManager::userDefaultsKey, "missing"};
    nlohmann::json json;
    if (fuzzing::parse(bytes, json) && json.is_object())
        for (const auto& [key, value] : json.items()) keys.push_back(key);
    return keys;
}

void readEveryKey(const UserDefaults& defaults, const std::vector<std::string>& keys) {
    for (const std::string& key : keys) {
        (void)defaults.boolForKey(key);
        (void)defaults.integerForKey(key);
        (void)defaults.doubleForKey(key);
        (void)defaults.stringForKey(key);
        (void)defaults.objectForKey(key);
    }
}

std::uintmax_t writeOnce(const std::vector<std::string>& keys) {
    UserDefaults defaults("fuzz", folder());
    readEveryKey(defaults, keys);
    ADSRPresetManager presets(defaults);
    defaults.setBool("quillora.fuzz.touched", true);
    defaults.flush();
    std::error_code error;
    std::uintmax_t size = std::filesystem::file_size(folder() / "fuzz.json", error);
    return error ? 0 : size;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::error_code error;
    std::filesystem::remove_all(folder(), error);
    std::filesystem::create_directories(folder());
    {
        std::ofstream file(folder() / "fuzz.json", std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    std::vector<std::string> keys = keysOf(fuzzing::bytesOf(data, size));
    std::uintmax_t first = writeOnce(keys);
    std::uintmax_t second = writeOnce(keys);
    fuzzing::settle();
    if (second > first) fuzzing::fail("the second write of the defaults is longer than the first", first, second);
    return 0;
}
