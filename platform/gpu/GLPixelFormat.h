#pragma once

#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "platform/gpu/PixelFormat.h"

namespace quillora::gpu {

// What a GL context and its buffers are made with. Every context of the family is OpenGL 4.5 core
// with RGBA8 colour; the attribute list is kept to say how the format was asked for.
struct GLPixelFormat {
    // Attribute codes as the context-attribute lists use them.
    static constexpr int Accelerated = 73;
    static constexpr int AllowOfflineRenderers = 96;

    int majorVersion = 4;
    int minorVersion = 5;
    bool coreProfile = true;
    PixelFormat colorFormat = PixelFormat::RGBA8;
    std::vector<int> attributes;

    // A format from an attribute list; a 0 ends the list early. Nothing for an unknown attribute.
    static std::optional<GLPixelFormat> fromAttributes(std::initializer_list<int> attributes);
    bool hasAttribute(int attribute) const;
    std::string description() const;

    bool operator==(const GLPixelFormat&) const = default;
};

}  // namespace quillora::gpu
