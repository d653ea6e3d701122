#include "model/sources/OSCTextMessages.h"

#include "platform/log/Log.h"

namespace quillora {

OSCTextMessages& OSCTextMessages::shared() {
    static OSCTextMessages* messages = new OSCTextMessages();  // lives as long as the process
    return *messages;
}

void OSCTextMessages::noteText(std::string_view address, std::string_view text) {
    std::lock_guard guard(lock_);
    pending_[std::string(address)] = std::string(text);
    auto found = latest_.find(address);
    if (found == latest_.end())
        latest_.emplace(std::string(address), std::string(text));
    else
        found->second.assign(text);
}

std::optional<std::string> OSCTextMessages::latestText(std::string_view address) const {
    std::lock_guard guard(lock_);
    auto found = latest_.find(address);
    if (found == latest_.end()) return std::nullopt;
    return found->second;
}

void OSCTextMessages::flushPendingUI() {
    Texts texts;
    {
        std::lock_guard guard(lock_);
        if (pending_.empty()) return;
        texts.swap(pending_);
    }
    std::string addresses;
    for (const auto& [address, text] : texts) {
        if (!addresses.empty()) addresses += ", ";
        addresses += address;
    }
    logLine("[OSCTEXT-DEBUG-FLUSH] " + std::to_string(texts.size()) + " address(es): " + addresses);
    textMessages.emit(texts);
}

void OSCTextMessages::removeAllForTesting() {
    std::lock_guard guard(lock_);
    pending_.clear();
    latest_.clear();
}

}  // namespace quillora
