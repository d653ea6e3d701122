#include "model/sources/CaptureDeviceList.h"

namespace quillora {
namespace {

CaptureDeviceList::Provider& provider() {
    static CaptureDeviceList::Provider* installed = new CaptureDeviceList::Provider();
    return *installed;
}

}  // namespace

std::vector<CaptureDeviceList::Device> CaptureDeviceList::videoDevices() {
    const Provider& current = provider();
    return current ? current() : std::vector<Device>{};
}

void CaptureDeviceList::setProvider(Provider newProvider) { provider() = std::move(newProvider); }

}  // namespace quillora
