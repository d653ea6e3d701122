#pragma once

#include <string>
#include <string_view>

namespace quillora::isf {

// Maps lines of a translated shader back to the author's file. The translation puts a preamble
// of generatedLines lines before the author's text and keeps every line of that text in place,
// so translated line t is the author's line t - generatedLines.
class ISFLineMap {
public:
    ISFLineMap() = default;
    explicit ISFLineMap(int generatedLines) : generatedLines_(generatedLines) {}

    int generatedLines() const { return generatedLines_; }
    // The author's line, or 0 for a line of the preamble.
    int authorLine(int translatedLine) const;

    // Rewrites the locations of a driver log ("0:123(4): error: …" from Mesa, "0(123) : error …"
    // and "ERROR: 0:123: …" from others) to the author's lines: "line 12, column 4: error: …".
    // Lines the driver reports in the preamble read "generated line N".
    std::string rewriteLog(std::string_view log) const;

private:
    int generatedLines_ = 0;
};

}  // namespace quillora::isf
