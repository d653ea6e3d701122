// The modulation sources as the project's stored object holds them (under "mod_sources"),
// read and written through the project's own entry points, then installed in a project.
#include "fuzz/StoredFormFuzzing.h"
#include "model/modulation/ManualModSources.h"
#include "model/project/Project.h"
#include "platform/coding/Decoder.h"
#include "platform/coding/Encoder.h"
#include "platform/coding/KeyedDecodingContainer.h"
#include "platform/coding/KeyedEncodingContainer.h"

using namespace quillora;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    nlohmann::json json;
    if (!fuzzing::parse(fuzzing::bytesOf(data, size), json)) return 0;
    auto project = Project::create();
    fuzzing::roundTrip(
        json, [](const nlohmann::json& stored) { return Project::decodeModSources(Decoder(stored).container()); },
        [&](const std::shared_ptr<ManualModSources>& sources) {
            project->setModSources(sources);
            Encoder encoder;
            {
                KeyedEncodingContainer container = encoder.container();
                project->encodeModSources(container);
            }
            return encoder.takeValue();
        });
    return 0;
}
