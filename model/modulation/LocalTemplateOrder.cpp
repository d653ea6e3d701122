#include "model/modulation/LocalTemplateOrder.h"

namespace quillora {
namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

char folded(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

int LocalTemplateOrder::compare(std::string_view a, std::string_view b) {
    size_t i = 0;
    size_t j = 0;
    while (i < a.size() && j < b.size()) {
        if (isDigit(a[i]) && isDigit(b[j])) {
            // Numbers compare by value: skip leading zeros, then the longer run is larger.
            size_t endA = i;
            while (endA < a.size() && isDigit(a[endA])) ++endA;
            size_t endB = j;
            while (endB < b.size() && isDigit(b[endB])) ++endB;
            size_t startA = i;
            while (startA + 1 < endA && a[startA] == '0') ++startA;
            size_t startB = j;
            while (startB + 1 < endB && b[startB] == '0') ++startB;
            std::string_view numberA = a.substr(startA, endA - startA);
            std::string_view numberB = b.substr(startB, endB - startB);
            if (numberA.size() != numberB.size()) return numberA.size() < numberB.size() ? -1 : 1;
            if (int order = numberA.compare(numberB)) return order < 0 ? -1 : 1;
            i = endA;
            j = endB;
            continue;
        }
        auto ca = static_cast<unsigned char>(folded(a[i]));
        auto cb = static_cast<unsigned char>(folded(b[j]));
        if (ca != cb) return ca < cb ? -1 : 1;
        ++i;
        ++j;
    }
    if (i < a.size()) return 1;
    if (j < b.size()) return -1;
    return 0;
}

}  // namespace quillora
