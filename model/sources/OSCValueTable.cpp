#include "model/sources/OSCValueTable.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include "platform/clock/HostClock.h"

namespace quillora {

OSCValueTable& OSCValueTable::shared() {
    static auto* table = new OSCValueTable();  // lives for the process
    return *table;
}

double OSCValueTable::now() const { return clock_ ? clock_() : HostClock::mediaTime(); }

std::optional<float> OSCValueTable::valueForAddress(std::string_view address) {
    float value = 0;
    float smoothingMs = 0;
    {
        std::shared_lock lock(mutex_);
        auto found = entries_.find(address);
        if (found == entries_.end() || !found->second.raw) return std::nullopt;
        value = *found->second.raw;
        if (!found->second.scale) return value;
        const OSCAddressScale& scale = *found->second.scale;
        if (scale.inputMin != scale.inputMax) {
            value = (value - scale.inputMin) / (scale.inputMax - scale.inputMin);
            if (!(value > 0)) value = 0;  // NaN from extreme ranges too
            if (value > 1) value = 1;
        }
        smoothingMs = scale.smoothingMs;
    }
    if (smoothingMs <= 0) return value;

    std::unique_lock lock(mutex_);
    auto found = entries_.find(address);
    if (found == entries_.end()) return value;
    Entry& entry = found->second;
    double time = now();
    float previous = entry.smoothed.value_or(value);
    double last = entry.hasReadTime ? entry.lastReadTime : time;
    // A clock that steps back must not raise the decay above 1.
    double elapsed = std::max(0.0, time - last);
    auto k = static_cast<float>(std::exp(elapsed / (-static_cast<double>(smoothingMs) / 1000.0)));
    float result = value * (1 - k) + previous * k;
    entry.smoothed = result;
    entry.lastReadTime = time;
    entry.hasReadTime = true;
    return result;
}

std::optional<float> OSCValueTable::rawValue(std::string_view address) const {
    std::shared_lock lock(mutex_);
    auto found = entries_.find(address);
    if (found == entries_.end()) return std::nullopt;
    return found->second.raw;
}

void OSCValueTable::setRawValue(std::string_view address, float value) {
    // A peer's NaN or infinity would reach every mapped value and its smoothing.
    if (!std::isfinite(value)) return;
    std::unique_lock lock(mutex_);
    auto found = entries_.find(address);
    if (found == entries_.end()) found = entries_.emplace(std::string(address), Entry{}).first;
    found->second.raw = value;
}

void OSCValueTable::setScale(std::string_view address, const OSCAddressScale& scale) {
    if (!scale.isFinite()) return;
    std::unique_lock lock(mutex_);
    auto found = entries_.find(address);
    if (found == entries_.end()) found = entries_.emplace(std::string(address), Entry{}).first;
    found->second.scale = scale;
}

void OSCValueTable::removeScale(std::string_view address) {
    std::unique_lock lock(mutex_);
    auto found = entries_.find(address);
    if (found == entries_.end()) return;
    found->second.scale.reset();
    found->second.smoothed.reset();
    found->second.hasReadTime = false;
}

void OSCValueTable::replaceScales(const std::map<std::string, OSCAddressScale>& scales) {
    std::unique_lock lock(mutex_);
    for (auto& [address, entry] : entries_) {
        entry.scale.reset();
        entry.smoothed.reset();
        entry.hasReadTime = false;
    }
    for (const auto& [address, scale] : scales) {
        if (!scale.isFinite()) continue;
        auto found = entries_.find(address);
        if (found == entries_.end()) found = entries_.emplace(address, Entry{}).first;
        found->second.scale = scale;
    }
}

void OSCValueTable::removeAllForTesting() {
    std::unique_lock lock(mutex_);
    entries_.clear();
}

void OSCValueTable::setClockForTesting(double (*seconds)()) {
    std::unique_lock lock(mutex_);
    clock_ = seconds;
}

}  // namespace quillora
