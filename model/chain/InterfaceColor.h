#pragma once

namespace quillora {

// A colour of the interface in sRGB components, with the theme colours and linear mixing the
// views use to tint and blend. Stateless; the views turn it into their toolkit's colour.
struct InterfaceColor {
    double red = 0;
    double green = 0;
    double blue = 0;
    double alpha = 1;

    static const InterfaceColor& accentGreen();
    static const InterfaceColor& accentOrange();

    // red, green and blue mixed as self × (1 − t) + other × t, with t used unchanged; the
    // alpha stays this colour's.
    InterfaceColor interpolate(const InterfaceColor& other, double t) const;

    friend bool operator==(const InterfaceColor&, const InterfaceColor&) = default;
};

}  // namespace quillora
