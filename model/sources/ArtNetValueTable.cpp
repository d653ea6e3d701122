#include "model/sources/ArtNetValueTable.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include "platform/clock/HostClock.h"

namespace quillora {
namespace {

struct HSV {
    float h, s, v;
};

HSV rgbToHSV(float r, float g, float b) {
    float maximum = std::max({r, g, b});
    float minimum = std::min({r, g, b});
    float delta = maximum - minimum;
    float h = 0;
    if (delta > 0) {
        if (maximum == r)
            h = std::fmod((g - b) / delta, 6.0f);
        else if (maximum == g)
            h = (b - r) / delta + 2;
        else
            h = (r - g) / delta + 4;
        h /= 6;
        if (h < 0) h += 1;
    }
    float s = maximum > 0 ? delta / maximum : 0;
    return {h, s, maximum};
}

}  // namespace

ArtNetValueTable& ArtNetValueTable::shared() {
    static auto* table = new ArtNetValueTable();  // lives for the process
    return *table;
}

double ArtNetValueTable::now() const { return clock_ ? clock_() : HostClock::mediaTime(); }

std::optional<float> ArtNetValueTable::channelValue(int64_t key) {
    if (key < 0) return std::nullopt;
    int64_t universe = key / 512;
    int64_t index = key - universe * 512;
    float value = 0;
    float smoothingMs = 0;
    {
        std::shared_lock lock(mutex_);
        auto frame = frames_.find(universe);
        if (frame == frames_.end()) return std::nullopt;
        const Frame& bytes = *frame->second;
        auto scale = scales_.find(key);
        if (scale != scales_.end() && scale->second.is16Bit && index + 1 < 512)
            value = static_cast<float>(bytes[index] * 256 + bytes[index + 1]) / 65535.0f;
        else
            value = static_cast<float>(bytes[index]) / 255.0f;
        if (scale == scales_.end()) return value;
        smoothingMs = scale->second.smoothingMs;
    }
    if (!(smoothingMs > 0)) return value;

    std::unique_lock lock(mutex_);
    double time = now();
    auto found = smoothing_.find(key);
    float previous = found == smoothing_.end() ? value : found->second.value;
    double last = found == smoothing_.end() ? time : found->second.lastReadTime;
    // A clock that steps back must not raise the decay above 1.
    double elapsed = std::max(0.0, time - last);
    auto c = static_cast<float>(std::exp(elapsed / (-static_cast<double>(smoothingMs) / 1000.0)));
    float result = value * (1 - c) + previous * c;
    smoothing_[key] = Smoothing{result, time};
    return result;
}

float ArtNetValueTable::colorComponentValue(int64_t key, ArtNetColorModel model, int64_t component) {
    float a = channelValue(key).value_or(0);
    float b = key < INT64_MAX ? channelValue(key + 1).value_or(0) : 0;
    float c = key < INT64_MAX - 1 ? channelValue(key + 2).value_or(0) : 0;
    HSV hsv{a, b, c};
    if (model == ArtNetColorModel::rgb) {
        hsv = rgbToHSV(a, b, c);
    } else if (model == ArtNetColorModel::hsl) {
        float lightness = c;
        float v = lightness + b * std::min(lightness, 1 - lightness);
        float s = v > 0 ? std::min(1.0f, 2 * (1 - lightness / v)) : 0;
        hsv = {a, s, v};
    }
    int64_t index = std::clamp<int64_t>(component, 0, 2);
    return index == 0 ? hsv.h : index == 1 ? hsv.s : hsv.v;
}

void ArtNetValueTable::setFrame(int64_t universe, const Frame& frame) {
    auto copy = std::make_shared<const Frame>(frame);
    std::unique_lock lock(mutex_);
    frames_[universe] = std::move(copy);
}

void ArtNetValueTable::setScale(int64_t key, const ArtNetChannelScale& scale) {
    if (!std::isfinite(scale.smoothingMs)) return;
    std::unique_lock lock(mutex_);
    scales_[key] = scale;
}

void ArtNetValueTable::removeScale(int64_t key) {
    std::unique_lock lock(mutex_);
    scales_.erase(key);
    smoothing_.erase(key);
}

void ArtNetValueTable::replaceScales(const std::map<int64_t, ArtNetChannelScale>& scales) {
    std::unique_lock lock(mutex_);
    scales_.clear();
    for (const auto& [key, scale] : scales)
        if (std::isfinite(scale.smoothingMs)) scales_[key] = scale;
    smoothing_.clear();
}

void ArtNetValueTable::removeAllForTesting() {
    std::unique_lock lock(mutex_);
    frames_.clear();
    scales_.clear();
    smoothing_.clear();
}

void ArtNetValueTable::setClockForTesting(double (*seconds)()) {
    std::unique_lock lock(mutex_);
    clock_ = seconds;
}

}  // namespace quillora
