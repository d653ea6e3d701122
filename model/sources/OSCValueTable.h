#pragma once

#include <map>
#include <optional>
#include <shared_mutex>
#include <string>
#include <string_view>

#include "model/sources/OSCAddressScale.h"

namespace quillora {

// The latest value of every OSC address, with each address's input range and smoothing: the
// side of the OSC input that mapped parameters read on the render thread. The OSC server
// (control/osc) feeds it with every numeric message and mirrors its scale table into it;
// readers share the lock, writers take it alone, so a read never waits for the network.
class OSCValueTable {
public:
    // Where the listener extension's channel levels live: the prefix plus the channel index.
    static constexpr std::string_view dovuValuePrefix = "/quillora/dovu/value/";

    static OSCValueTable& shared();

    // None when nothing was received on the address. Otherwise the raw value, scaled by the
    // address's range (clamped to 0..1 when min differs from max) and smoothed with its time
    // constant, which advances by the time since the previous read of the same address.
    std::optional<float> valueForAddress(std::string_view address);
    // The latest value without scaling or smoothing.
    std::optional<float> rawValue(std::string_view address) const;

    // The OSC server's writes. A non-finite number, or a scale with one, is refused.
    void setRawValue(std::string_view address, float value);
    void setScale(std::string_view address, const OSCAddressScale& scale);
    // Forgets the scale and the address's smoothing memory.
    void removeScale(std::string_view address);
    // Replaces the whole scale table and forgets all smoothing memory.
    void replaceScales(const std::map<std::string, OSCAddressScale>& scales);

    // Tests: forget everything; read the smoothing clock from the given source (null: host clock).
    void removeAllForTesting();
    void setClockForTesting(double (*seconds)());

private:
    struct Entry {
        std::optional<float> raw;
        std::optional<OSCAddressScale> scale;
        std::optional<float> smoothed;
        double lastReadTime = 0;
        bool hasReadTime = false;
    };
    double now() const;

    mutable std::shared_mutex mutex_;
    std::map<std::string, Entry, std::less<>> entries_;
    double (*clock_)() = nullptr;
};

}  // namespace quillora
