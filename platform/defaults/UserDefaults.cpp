#include "platform/defaults/UserDefaults.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/files/FileWriteQueue.h"
#include "platform/files/SafePath.h"
#include "platform/folders/StandardFolders.h"
#include "platform/log/Log.h"

namespace quillora {

struct UserDefaults::State {
    mutable std::mutex mutex;
    nlohmann::json values = nlohmann::json::object();
    nlohmann::json registered = nlohmann::json::object();
};

namespace {

FileWriteQueue& writeQueue() {
    static FileWriteQueue queue("com.quillora.userDefaults");
    return queue;
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// The leading number of a text, as the platform's text-to-number conversions read it.
std::optional<double> leadingNumber(const std::string& text) {
    const char* start = text.c_str();
    char* end = nullptr;
    double value = std::strtod(start, &end);
    if (end == start || !std::isfinite(value)) return std::nullopt;
    return value;
}

int64_t clampedInteger(double value) {
    if (std::isnan(value)) return 0;
    if (value >= 9223372036854775807.0) return INT64_MAX;
    if (value <= -9223372036854775808.0) return INT64_MIN;
    return static_cast<int64_t>(value);
}

}  // namespace

UserDefaults& UserDefaults::standard() {
    static UserDefaults& shared = suite(StandardFolders::bundleIdentifier().value_or("Unknown"));
    return shared;
}

UserDefaults& UserDefaults::suite(const std::string& name) {
    static std::mutex mutex;
    // Never destroyed: writes queued at exit still reach their store.
    static auto* suites = new std::map<std::string, UserDefaults*>();
    std::lock_guard lock(mutex);
    auto found = suites->find(name);
    if (found != suites->end()) return *found->second;
    auto* created = new UserDefaults(name, StandardFolders::config() / "quillora");
    suites->emplace(name, created);
    return *created;
}

UserDefaults::UserDefaults(std::string suiteName, std::filesystem::path folder)
    : suiteName_(std::move(suiteName)), folder_(std::move(folder)), state_(std::make_unique<State>()) {
    // Suite names come from the program, but one that is not a clean file name is refused
    // rather than bent into one that another suite might have.
    if (SafePath::sanitizedComponent(suiteName_) == suiteName_)
        filePath_ = folder_ / (suiteName_ + ".json");
    else
        logf("UserDefaults: suite name \"%s\" cannot name a file; its values are kept in memory only",
             suiteName_.c_str());
    readFile();
}

UserDefaults::~UserDefaults() { flush(); }

void UserDefaults::readFile() {
    if (filePath_.empty()) return;
    std::error_code missing;
    bool exists = std::filesystem::exists(filePath_, missing);
    std::ifstream in;
    if (exists) in.open(filePath_, std::ios::binary);
    if (!exists || !in) {
        if (exists) logf("UserDefaults: could not open %s; using empty defaults", filePath_.c_str());
        std::lock_guard lock(state_->mutex);
        state_->values = nlohmann::json::object();
        return;
    }
    std::stringstream content;
    content << in.rdbuf();
    nlohmann::json parsed = nlohmann::json::parse(content.str(), nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object()) {
        // Kept aside, so that the next write does not destroy what the user may want back.
        std::filesystem::path aside = filePath_;
        aside += ".unreadable";
        std::error_code error;
        std::filesystem::rename(filePath_, aside, error);
        logf("UserDefaults: %s could not be decoded; using empty defaults (kept as %s)", filePath_.c_str(),
             aside.c_str());
        parsed = nlohmann::json::object();
    }
    std::lock_guard lock(state_->mutex);
    state_->values = std::move(parsed);
}

std::optional<nlohmann::json> UserDefaults::lookUp(std::string_view key) const {
    std::lock_guard lock(state_->mutex);
    for (const nlohmann::json* domain : {&state_->values, &state_->registered}) {
        const auto& object = domain->get_ref<const nlohmann::json::object_t&>();
        auto found = object.find(key);
        if (found != object.end()) return found->second;
    }
    return std::nullopt;
}

bool UserDefaults::boolForKey(std::string_view key) const {
    auto value = lookUp(key);
    if (!value) return false;
    if (value->is_boolean()) return value->get<bool>();
    if (value->is_number()) return value->get<double>() != 0;
    if (value->is_string()) {
        const auto& text = value->get_ref<const std::string&>();
        if (equalsIgnoringCase(text, "yes") || equalsIgnoringCase(text, "true")) return true;
        auto number = leadingNumber(text);
        return number && *number != 0;
    }
    return false;
}

int64_t UserDefaults::integerForKey(std::string_view key) const {
    auto value = lookUp(key);
    if (!value) return 0;
    if (value->is_number_integer()) return value->get<int64_t>();
    if (value->is_number()) return clampedInteger(value->get<double>());
    if (value->is_boolean()) return value->get<bool>() ? 1 : 0;
    if (value->is_string()) return clampedInteger(leadingNumber(value->get_ref<const std::string&>()).value_or(0));
    return 0;
}

double UserDefaults::doubleForKey(std::string_view key) const {
    auto value = lookUp(key);
    if (!value) return 0;
    if (value->is_number()) return value->get<double>();
    if (value->is_boolean()) return value->get<bool>() ? 1 : 0;
    if (value->is_string()) return leadingNumber(value->get_ref<const std::string&>()).value_or(0);
    return 0;
}

std::optional<std::string> UserDefaults::stringForKey(std::string_view key) const {
    auto value = lookUp(key);
    if (!value) return std::nullopt;
    if (value->is_string()) return value->get<std::string>();
    if (value->is_boolean()) return value->get<bool>() ? "1" : "0";
    if (value->is_number()) return value->dump();
    return std::nullopt;
}

std::optional<nlohmann::json> UserDefaults::objectForKey(std::string_view key) const { return lookUp(key); }

void UserDefaults::setValue(std::string_view key, const nlohmann::json& value) {
    if (value.is_null()) {
        removeObject(key);
        return;
    }
    {
        std::lock_guard lock(state_->mutex);
        state_->values[std::string(key)] = value;
    }
    scheduleWrite();
}

void UserDefaults::setBool(std::string_view key, bool value) { setValue(key, nlohmann::json(value)); }

void UserDefaults::setInteger(std::string_view key, int64_t value) { setValue(key, nlohmann::json(value)); }

void UserDefaults::setDouble(std::string_view key, double value) { setValue(key, nlohmann::json(value)); }

void UserDefaults::setString(std::string_view key, std::string_view value) {
    setValue(key, nlohmann::json(std::string(value)));
}

void UserDefaults::removeObject(std::string_view key) {
    {
        std::lock_guard lock(state_->mutex);
        auto& object = state_->values.get_ref<nlohmann::json::object_t&>();
        auto found = object.find(key);
        if (found == object.end()) return;
        object.erase(found);
    }
    scheduleWrite();
}

void UserDefaults::registerDefaults(const std::map<std::string, nlohmann::json>& defaults) {
    std::lock_guard lock(state_->mutex);
    for (const auto& [key, value] : defaults) state_->registered[key] = value;
}

void UserDefaults::scheduleWrite() {
    if (filePath_.empty()) return;
    writeQueue().write(filePath_, [this] {
        std::error_code ignored;  // a missing folder shows up as the write's own error
        std::filesystem::create_directories(folder_, ignored);
        std::lock_guard lock(state_->mutex);
        return state_->values.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    });
}

void UserDefaults::flush() {
    if (!filePath_.empty()) writeQueue().flush();
}

void UserDefaults::reload() {
    flush();
    readFile();
}

}  // namespace quillora
