#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include <sigc++/signal.h>

namespace quillora {

// The texts of the OSC input (a message's first string argument) as the model sees them. The
// OSC server (control/osc) notes each text as it arrives; its interface flush, every 1/15 s on
// the main thread, publishes the latest text per address that arrived since the previous flush
// as one dictionary. Text values bound to an address subscribe to textMessages.
class OSCTextMessages {
public:
    using Texts = std::map<std::string, std::string>;

    static OSCTextMessages& shared();

    // Any thread (the server's receive path).
    void noteText(std::string_view address, std::string_view text);
    // The latest text received on the address, flushed or not; none when nothing came.
    std::optional<std::string> latestText(std::string_view address) const;

    // Main thread: when texts arrived since the last flush, logs the addresses and publishes
    // the latest text of each.
    void flushPendingUI();

    // Main thread: the publisher of address-to-text dictionaries.
    sigc::signal<void(const Texts&)> textMessages;

    void removeAllForTesting();

private:
    mutable std::mutex lock_;
    Texts pending_;
    std::map<std::string, std::string, std::less<>> latest_;
};

}  // namespace quillora
