#include "platform/isf/ISFVal.h"

#include <cmath>
#include <cstdio>
#include <limits>

namespace quillora::isf {

int64_t ISFVal::getLong() const {
    double v = components[0];
    if (std::isnan(v)) return 0;
    if (v >= 9.2e18) return std::numeric_limits<int64_t>::max();
    if (v <= -9.2e18) return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(std::llround(v));
}

std::string ISFVal::description() const {
    auto number = [](double v) {
        char text[32];
        std::snprintf(text, sizeof text, "%g", v);
        return std::string(text);
    };
    switch (kind) {
        case Kind::None:
            return "none";
        case Kind::Bool:
            return getBool() ? "true" : "false";
        case Kind::Long:
            return std::to_string(getLong());
        case Kind::Float:
            return number(components[0]);
        case Kind::Point2D:
            return "(" + number(components[0]) + ", " + number(components[1]) + ")";
        case Kind::Color:
            return "(" + number(components[0]) + ", " + number(components[1]) + ", " + number(components[2]) + ", " +
                   number(components[3]) + ")";
    }
    return "none";
}

}  // namespace quillora::isf
