#include "model/track/RendererPayloadRegistry.h"

#include <map>
#include <mutex>
#include <string>

namespace quillora {
namespace {

struct Readers {
    std::mutex mutex;
    std::map<std::string, RendererPayloadRegistry::Reader, std::less<>> byKind;
};

Readers& readers() {
    static auto* instance = new Readers();  // never released: readers may run during exit
    return *instance;
}

}  // namespace

void RendererPayloadRegistry::registerReader(std::string_view kindName, Reader reader) {
    Readers& all = readers();
    std::lock_guard lock(all.mutex);
    all.byKind.insert_or_assign(std::string(kindName), std::move(reader));
}

void RendererPayloadRegistry::unregisterReader(std::string_view kindName) {
    Readers& all = readers();
    std::lock_guard lock(all.mutex);
    if (auto found = all.byKind.find(kindName); found != all.byKind.end()) all.byKind.erase(found);
}

RendererPayloadRegistry::Reader RendererPayloadRegistry::reader(std::string_view kindName) {
    Readers& all = readers();
    std::lock_guard lock(all.mutex);
    auto found = all.byKind.find(kindName);
    return found == all.byKind.end() ? Reader() : found->second;
}

}  // namespace quillora
