#pragma once

#include <string>

#include "model/parameters/SnapshotValue.h"
#include "platform/coding/CodingFwd.h"

namespace quillora {

class Parameter;

// One parameter's captured state under its name, so that a rebuilt effect's parameter of the
// same name can take it back. Held in memory by the shader library's snapshot store.
struct ParameterSnapshot {
    std::string name;
    SnapshotValue value;

    static ParameterSnapshot capture(const Parameter& parameter);
    // The caller has matched the name; a snapshot of another kind changes nothing.
    void apply(const Parameter& parameter) const;

    // "name" and "value", both required.
    static ParameterSnapshot decode(const Decoder& decoder);
    void encode(Encoder& encoder) const;
};

}  // namespace quillora
