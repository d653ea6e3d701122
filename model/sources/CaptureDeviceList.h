#pragma once

#include <functional>
#include <string>
#include <vector>

namespace quillora {

// The machine's current video capture devices as the model names them. The camera input of
// the media engine installs the provider that enumerates them; without one there are none.
// Main thread.
class CaptureDeviceList {
public:
    struct Device {
        std::string uniqueID;
        std::string localizedName;
    };
    using Provider = std::function<std::vector<Device>()>;

    static std::vector<Device> videoDevices();
    // None removes the provider.
    static void setProvider(Provider provider);
};

}  // namespace quillora
