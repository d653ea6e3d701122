#include "platform/coding/AnyCodingKey.h"

namespace quillora {

std::string AnyCodingKey::debugDescription() const {
    std::string text = "CodingKeys(stringValue: \"";
    text += stringValue;
    text += "\", intValue: ";
    text += intValue ? std::to_string(*intValue) : std::string("nil");
    text += ")";
    return text;
}

std::string codingPathDescription(const CodingPath& path) {
    std::string text;
    for (const AnyCodingKey& key : path) {
        if (key.intValue) {
            text += '[';
            text += std::to_string(*key.intValue);
            text += ']';
        } else {
            if (!text.empty()) text += '.';
            text += key.stringValue;
        }
    }
    return text;
}

}  // namespace quillora
