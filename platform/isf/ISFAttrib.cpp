#include "platform/isf/ISFAttrib.h"

#include <utility>

namespace quillora::isf {
namespace {

ISFVal::Kind kindForType(ISFAttribType type) {
    switch (type) {
        case ISFAttribType::Event:
        case ISFAttribType::Bool:
            return ISFVal::Kind::Bool;
        case ISFAttribType::Long:
            return ISFVal::Kind::Long;
        case ISFAttribType::Float:
            return ISFVal::Kind::Float;
        case ISFAttribType::Point2D:
            return ISFVal::Kind::Point2D;
        case ISFAttribType::Color:
            return ISFVal::Kind::Color;
        default:
            return ISFVal::Kind::None;
    }
}

}  // namespace

ISFAttrib::ISFAttrib(Declaration declaration) : d_(std::move(declaration)), current_(d_.defaultVal) {}

int64_t ISFAttrib::valueForLabelIndex(int64_t index) const {
    if (index >= 0 && static_cast<uint64_t>(index) < d_.values.size()) return d_.values[static_cast<size_t>(index)];
    return index;
}

void ISFAttrib::setCurrentVal(const ISFVal& value) {
    // The value takes the kind of the input, so a float sent to a long input arrives rounded.
    ISFVal v = value;
    ISFVal::Kind kind = kindForType(d_.type);
    if (kind != ISFVal::Kind::None) v.kind = kind;
    if (kind == ISFVal::Kind::Long) v = ISFVal::makeLong(value.getLong());
    current_ = v;
}

}  // namespace quillora::isf
