#include "model/chain/InterfaceColor.h"

namespace quillora {

const InterfaceColor& InterfaceColor::accentGreen() {
    static const InterfaceColor color{0.08, 0.73, 0.42, 1};
    return color;
}

const InterfaceColor& InterfaceColor::accentOrange() {
    static const InterfaceColor color{202.0 / 255.0, 54.0 / 255.0, 5.0 / 255.0, 1};
    return color;
}

InterfaceColor InterfaceColor::interpolate(const InterfaceColor& other, double t) const {
    return {red * (1 - t) + other.red * t, green * (1 - t) + other.green * t, blue * (1 - t) + other.blue * t, alpha};
}

}  // namespace quillora
