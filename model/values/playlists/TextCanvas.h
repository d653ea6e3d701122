#pragma once

#include <string>

#include "model/values/RGBA.h"

namespace quillora {

// What a text layer draws for one text: the text in the named font and colour, on one line or
// on as many as it needs, shrunk to fit the size it is given inside a margin of 40 pixels and
// centred.
struct TextCanvas {
    static constexpr double padding = 40;
    static constexpr double largestFontSize = 1000;
    static constexpr double minimumScaleFactor = 0.005;

    std::string text;
    std::string font;
    bool multiline = true;
    RGBA color;

    friend bool operator==(const TextCanvas&, const TextCanvas&) = default;
};

}  // namespace quillora
