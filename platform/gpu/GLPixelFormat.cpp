#include "platform/gpu/GLPixelFormat.h"

#include <algorithm>

namespace quillora::gpu {

std::optional<GLPixelFormat> GLPixelFormat::fromAttributes(std::initializer_list<int> attributes) {
    GLPixelFormat format;
    for (int attribute : attributes) {
        if (attribute == 0) break;
        if (attribute != Accelerated && attribute != AllowOfflineRenderers) return std::nullopt;
        format.attributes.push_back(attribute);
    }
    return format;
}

bool GLPixelFormat::hasAttribute(int attribute) const {
    return std::find(attributes.begin(), attributes.end(), attribute) != attributes.end();
}

std::string GLPixelFormat::description() const {
    return "OpenGL " + std::to_string(majorVersion) + "." + std::to_string(minorVersion) +
           (coreProfile ? " core, " : " compatibility, ") + std::string(pixelFormatName(colorFormat));
}

}  // namespace quillora::gpu
