#pragma once

#include <memory>
#include <string>

#include "platform/coding/CodingFwd.h"
#include "platform/observe/ObservableObject.h"
#include "platform/observe/Published.h"
#include "platform/uuid/UUID.h"

namespace quillora {

class ADSREnvelope;

// A named envelope shared by note mappings, which find it by its id. It has no value of its own.
class GlobalADSR : public ObservableObject {
public:
    // An enabled envelope.
    explicit GlobalADSR(std::string name, std::shared_ptr<ADSREnvelope> envelope = nullptr);
    ~GlobalADSR() override;

    UUID id = UUID::random();
    Published<std::string> name;
    const std::shared_ptr<ADSREnvelope>& envelope() const { return envelope_; }

    // "id", "name" ("Global ADSR") and "envelope" optional; the envelope is switched on after.
    static std::shared_ptr<GlobalADSR> decode(const Decoder& decoder);
    void encode(Encoder& encoder) const;

private:
    std::shared_ptr<ADSREnvelope> envelope_;
};

template <>
struct Coding<GlobalADSR> {
    static std::string typeName() { return "GlobalADSR"; }
    static std::shared_ptr<GlobalADSR> decode(const Decoder& decoder) { return GlobalADSR::decode(decoder); }
    static void encode(Encoder& encoder, const GlobalADSR& adsr) { adsr.encode(encoder); }
};

}  // namespace quillora
