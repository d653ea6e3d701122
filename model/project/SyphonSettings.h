#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "platform/coding/CodingFwd.h"
#include "platform/observe/ObservableObject.h"

namespace quillora {

class UserDefaults;
class VideoOutputServer;

// The switch that serves the main output to other programs on this machine, and the process-wide
// count of external outputs that are on (this one, network video, headset preview), whose first
// start and last stop become usage events.
//
// Threads: outputEnabled and the session count belong to the main thread. The render thread calls
// ensureServer() and currentServer(); the flags and the server pointer they share with the main
// thread are atomics, the server swapped whole.
class SyphonSettings : public ObservableObject {
public:
    static constexpr const char* serverName = "Quillora Output";

    SyphonSettings();
    // Stops counting itself when it still was.
    ~SyphonSettings() override;
    SyphonSettings(const SyphonSettings&) = delete;
    SyphonSettings& operator=(const SyphonSettings&) = delete;

    bool outputEnabled() const { return outputEnabled_; }
    // Runs on every set, the same value included: a repeated switch-on makes the next frame
    // replace the running server.
    void setOutputEnabled(bool enabled);

    // Called after every change of outputEnabled.
    std::function<void()> onOutputStateChanged;

    bool cachedOutputEnabled() const { return cachedOutputEnabled_.load(); }
    bool needsServerRestart() const { return needsServerRestart_.load(); }
    bool isCountedInSession() const { return isCountedInSession_; }

    // Render thread, once per frame while the output is on: makes the server when there is none
    // or a restart was asked for. Without a video-output system nothing is made and the next
    // frame tries again.
    void ensureServer();
    // The live server, or none; the caller keeps it for the frame it publishes into.
    std::shared_ptr<VideoOutputServer> currentServer() const { return syphonServer_.load(); }

    // Process-wide session count.
    static void externalOutputStarted();
    static void externalOutputStopped();
    static int64_t activeExternalOutputCount();
    static std::optional<std::chrono::system_clock::time_point> externalOutputSessionStart();
    // Tests: the store of the one-time flags (null: the application's own) and the clock.
    static void setFirstTimeStoreForTesting(UserDefaults* store);
    static void setClockForTesting(std::function<std::chrono::system_clock::time_point()> now);

    // Only "output_enabled" is stored; absent means off.
    static std::shared_ptr<SyphonSettings> decode(const Decoder& decoder);
    void encode(Encoder& encoder) const;

private:
    std::atomic<std::shared_ptr<VideoOutputServer>> syphonServer_;
    std::atomic<bool> needsServerRestart_{false};
    std::atomic<bool> cachedOutputEnabled_{false};
    bool isCountedInSession_ = false;
    bool outputEnabled_ = false;
};

}  // namespace quillora
