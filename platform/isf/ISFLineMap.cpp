#include "platform/isf/ISFLineMap.h"

#include <cstdlib>

namespace quillora::isf {
namespace {

bool readNumber(std::string_view text, size_t& pos, long& out) {
    size_t start = pos;
    while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9' && pos - start < 9) ++pos;
    if (pos == start) return false;
    out = std::strtol(std::string(text.substr(start, pos - start)).c_str(), nullptr, 10);
    return true;
}

}  // namespace

int ISFLineMap::authorLine(int translatedLine) const {
    int line = translatedLine - generatedLines_;
    return line > 0 ? line : 0;
}

std::string ISFLineMap::rewriteLog(std::string_view log) const {
    std::string out;
    size_t lineStart = 0;
    while (lineStart < log.size()) {
        size_t lineEnd = log.find('\n', lineStart);
        if (lineEnd == std::string_view::npos) lineEnd = log.size();
        std::string_view line = log.substr(lineStart, lineEnd - lineStart);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);

        std::string prefix;
        size_t pos = 0;
        for (std::string_view severity : {"ERROR: ", "WARNING: "})
            if (line.starts_with(severity)) {
                prefix = std::string(severity.substr(0, severity.size() - 2));
                pos = severity.size();
            }
        long source = 0, number = 0, column = -1;
        size_t after = pos;
        bool matched = false;
        if (readNumber(line, after, source)) {
            if (after < line.size() && line[after] == ':' && readNumber(line, ++after, number)) {
                matched = true;  // 0:123 with an optional (column)
                if (after < line.size() && line[after] == '(') {
                    size_t p = after + 1;
                    if (readNumber(line, p, column) && p < line.size() && line[p] == ')')
                        after = p + 1;
                    else
                        column = -1;
                }
            } else if (after < line.size() && line[after] == '(') {
                size_t p = after + 1;
                if (readNumber(line, p, number) && p < line.size() && line[p] == ')') {
                    matched = true;  // 0(123)
                    after = p + 1;
                }
            }
        }
        if (matched) {
            int author = authorLine(static_cast<int>(number));
            std::string location =
                author > 0 ? "line " + std::to_string(author) : "generated line " + std::to_string(number);
            if (column >= 0) location += ", column " + std::to_string(column);
            std::string_view rest = line.substr(after);
            while (!rest.empty() && (rest.front() == ' ' || rest.front() == ':')) rest.remove_prefix(1);
            if (!prefix.empty()) {
                std::string lower;
                for (char c : prefix) lower.push_back(static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c));
                out += location + ": " + lower + ": " + std::string(rest);
            } else {
                out += location + ": " + std::string(rest);
            }
        } else {
            out += line;
        }
        out += '\n';
        lineStart = lineEnd + 1;
    }
    while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
    return out;
}

}  // namespace quillora::isf
