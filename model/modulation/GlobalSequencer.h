#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "platform/coding/CodingFwd.h"
#include "platform/observe/ObservableObject.h"
#include "platform/observe/Published.h"
#include "platform/uuid/UUID.h"

namespace quillora {

class Sequencer;

// A named project-wide step sequencer that mappings reach by index (the first eight only). It
// advances only while some parameter reads it.
class GlobalSequencer : public ObservableObject {
public:
    explicit GlobalSequencer(std::string name = std::string(), std::shared_ptr<Sequencer> sequencer = nullptr);
    ~GlobalSequencer() override;

    // Identity while the project is open; never stored.
    UUID id = UUID::random();
    Published<std::string> name;
    // Set at creation; the render thread reads it directly.
    std::shared_ptr<Sequencer> sequencer;

    float _renderedValue = 0;
    // Read by the interface.
    std::atomic<float> renderedValue{0};

    // Render thread: the sequencer's level at the clock value times its amount; recorded in the
    // sequencer's lastOutput and, when it changed, in both rendered values.
    float update(float clockValue, uint64_t frame = 0);

    // "name" and "sequencer" required; a fresh id every time.
    static std::shared_ptr<GlobalSequencer> decode(const Decoder& decoder);
    void encode(Encoder& encoder) const;
};

template <>
struct Coding<GlobalSequencer> {
    static std::string typeName() { return "GlobalSequencer"; }
    static std::shared_ptr<GlobalSequencer> decode(const Decoder& decoder) { return GlobalSequencer::decode(decoder); }
    static void encode(Encoder& encoder, const GlobalSequencer& sequencer) { sequencer.encode(encoder); }
};

}  // namespace quillora
