#pragma once

#include <memory>
#include <string>

#include "platform/coding/CodingFwd.h"
#include "platform/observe/ObservableObject.h"
#include "platform/observe/Published.h"
#include "platform/uuid/UUID.h"

namespace quillora {

class FloatValue;

// A named macro control of a track: a float value, itself mappable, that the track's
// parameters can be mapped to.
class TrackMacro : public ObservableObject {
public:
    TrackMacro(std::string name, std::shared_ptr<FloatValue> value);
    ~TrackMacro() override;

    // "Track Macro n" holding 0.5 with a default of 0.5, as a track makes them.
    static std::shared_ptr<TrackMacro> numbered(int position);

    UUID id = UUID::random();
    Published<std::string> name;
    const std::shared_ptr<FloatValue>& value() const { return value_; }

    // "id", "name" and "value", all required.
    static std::shared_ptr<TrackMacro> decode(const Decoder& decoder);
    void encode(Encoder& encoder) const;

private:
    std::shared_ptr<FloatValue> value_;
};

template <>
struct Coding<TrackMacro> {
    static std::string typeName() { return "TrackMacro"; }
    static std::shared_ptr<TrackMacro> decode(const Decoder& decoder) { return TrackMacro::decode(decoder); }
    static void encode(Encoder& encoder, const TrackMacro& macro) { macro.encode(encoder); }
};

}  // namespace quillora
