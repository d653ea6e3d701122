#pragma once

#include <string>

namespace quillora {

// What the key window's first responder is, as far as key handlers need to know.
struct FirstResponder {
    // A text object, text view or text field of the toolkit, or a subclass of one.
    bool isTextObject = false;
    // The responder is a view; then `className` is its class name.
    bool isView = false;
    std::string className;
    // It takes text input through the toolkit's input-method protocol.
    bool adoptsTextInputClient = false;
};

}  // namespace quillora
