#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "platform/coding/CodingFwd.h"
#include "platform/observe/ObservableObject.h"
#include "platform/observe/Subscription.h"

namespace quillora {

class FloatValueSimple;

// Attack, decay, sustain and release settings with an on switch. It holds settings only: its
// users (step sequencers, global ADSRs, note mappings) shape their levels from the stages'
// thread copies at render time. A change of any stage is announced as a change of the envelope.
class ADSREnvelope : public ObservableObject, public std::enable_shared_from_this<ADSREnvelope> {
    struct Token {};

public:
    // Attack 10 ms, decay 200 ms, sustain 0.8, release 300 ms; off.
    static std::shared_ptr<ADSREnvelope> create();
    explicit ADSREnvelope(Token);
    ~ADSREnvelope() override;

    // Read directly by the render thread.
    bool enabled() const { return enabled_.load(std::memory_order_relaxed); }
    void setEnabled(bool enabled);

    // Times in milliseconds (0–2000, 0–2000, 0–3000); sustain a level 0–1.
    FloatValueSimple& attack() const { return *attack_; }
    FloatValueSimple& decay() const { return *decay_; }
    FloatValueSimple& sustain() const { return *sustain_; }
    FloatValueSimple& release() const { return *release_; }

    // Fails only when the stored value is not an object; a missing or unreadable stage is fresh.
    static std::shared_ptr<ADSREnvelope> decode(const Decoder& decoder);
    void encode(Encoder& encoder) const;

private:
    void observeStages();

    std::atomic<bool> enabled_{false};
    std::shared_ptr<FloatValueSimple> attack_;
    std::shared_ptr<FloatValueSimple> decay_;
    std::shared_ptr<FloatValueSimple> sustain_;
    std::shared_ptr<FloatValueSimple> release_;
    Subscription cancellables_[4];
};

template <>
struct Coding<ADSREnvelope> {
    static std::string typeName() { return "ADSREnvelope"; }
    static std::shared_ptr<ADSREnvelope> decode(const Decoder& decoder) { return ADSREnvelope::decode(decoder); }
    static void encode(Encoder& encoder, const ADSREnvelope& envelope) { envelope.encode(encoder); }
};

}  // namespace quillora
