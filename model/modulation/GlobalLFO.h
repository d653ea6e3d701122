#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "platform/coding/CodingFwd.h"
#include "platform/observe/ObservableObject.h"
#include "platform/observe/Published.h"
#include "platform/uuid/UUID.h"

namespace quillora {

class LFOSlave;
class Project;

// A named project-wide LFO that mappings reach by its position in the project's list. The
// project's per-frame step updates it before any parameter reads `renderedValue`.
class GlobalLFO : public ObservableObject, public std::enable_shared_from_this<GlobalLFO> {
    struct Token {};

public:
    // A sine LFO.
    static std::shared_ptr<GlobalLFO> create(std::string name);
    GlobalLFO(Token, std::string name, std::shared_ptr<LFOSlave> lfo);
    ~GlobalLFO() override;

    UUID id = UUID::random();
    Published<std::string> name;

    const std::shared_ptr<LFOSlave>& lfo() const { return lfo_; }
    // Main thread; the render side follows through the render-side write rule.
    void setLfo(std::shared_ptr<LFOSlave> lfo);

    // Render thread: the trigger step when triggered, the clock of the LFO's source, the value.
    float update(Project* project);
    float renderedValue() const { return renderedValue_.load(std::memory_order_relaxed); }

    // "id" and "name" optional; "lfo" absent or unreadable gives a sine LFO.
    static std::shared_ptr<GlobalLFO> decode(const Decoder& decoder);
    void encode(Encoder& encoder) const;

private:
    std::shared_ptr<LFOSlave> lfo_;
    std::shared_ptr<LFOSlave> _renderLFO;
    std::atomic<float> renderedValue_{0};
};

template <>
struct Coding<GlobalLFO> {
    static std::string typeName() { return "GlobalLFO"; }
    static std::shared_ptr<GlobalLFO> decode(const Decoder& decoder) { return GlobalLFO::decode(decoder); }
    static void encode(Encoder& encoder, const GlobalLFO& lfo) { lfo.encode(encoder); }
};

}  // namespace quillora
