#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/chain/EffectState.h"
#include "platform/coding/CodingFwd.h"
#include "platform/observe/ObservableObject.h"
#include "platform/observe/Published.h"
#include "platform/uuid/UUID.h"

namespace quillora {

class BoolValue;
struct RasterImage;

// One stored state of a chain: the state of each effect slot, the values of its indexed
// parameters, the positions of its switches and choices, a trigger that recalls it and a PNG
// thumbnail of the chain. One object is shared by the snapshot bank's slots and their
// render-side copy.
//
// Everything but the trigger's edge state is read and written on the main thread; the render
// thread reads `trigger` and reads and writes `lastTriggerState` during the per-frame update.
class ChainStateSnapshot : public ObservableObject {
    struct Token {};

public:
    using Bytes = std::vector<uint8_t>;
    // Keyed by effect slot id in canonical upper-case text.
    using EffectStates = std::map<std::string, EffectState>;
    // Keyed by parameter index entry id in the same text form.
    using ParameterStates = std::map<std::string, float>;
    using ToggleStates = std::map<std::string, bool>;
    using ChoiceStates = std::map<std::string, std::string>;

    // A fresh id, an empty name, an off momentary trigger.
    static std::shared_ptr<ChainStateSnapshot> create(EffectStates effectStates = {},
                                                      ParameterStates parameterStates = {},
                                                      ToggleStates toggleStates = {}, ChoiceStates choiceStates = {},
                                                      std::optional<Bytes> thumbnailData = std::nullopt);
    explicit ChainStateSnapshot(Token);
    ~ChainStateSnapshot() override;
    ChainStateSnapshot(const ChainStateSnapshot&) = delete;
    ChainStateSnapshot& operator=(const ChainStateSnapshot&) = delete;

    UUID id = UUID::random();
    Published<std::string> name{"", this};
    EffectStates effectStates;
    ParameterStates parameterStates;
    ToggleStates toggleStates;
    ChoiceStates choiceStates;

    const std::shared_ptr<BoolValue>& trigger() const { return trigger_; }
    // The trigger's render value at the last per-frame evaluation, for edge detection.
    bool lastTriggerState() const { return lastTriggerState_.load(std::memory_order_relaxed); }
    void setLastTriggerState(bool on) { lastTriggerState_.store(on, std::memory_order_relaxed); }

    // PNG bytes of the chain at capture time.
    const std::optional<Bytes>& thumbnailData() const { return thumbnailData_; }
    // The thumbnail decoded; none without data or when the data is no readable image.
    std::optional<RasterImage> thumbnailImage() const;
    // Keeps the image as PNG and tells observers; an image that cannot be written as PNG leaves
    // the old thumbnail in place.
    void setThumbnail(const RasterImage& image);
    // The image as PNG; none for an empty image, a pixel buffer that does not match its size, or
    // a failed write.
    static std::optional<Bytes> pngData(const RasterImage& image);

    // Moves the keys that name old identifiers to the new ones (old text to new text): a
    // parameter key when the whole key is in the table, a switch or choice key when the text
    // before its first full stop is. Of two pairs that meet on one key, the first stays.
    void remapKeys(const std::map<std::string, std::string>& table);

    // "id" is required; every other key may be missing, null or unreadable, and an unreadable
    // entry of a state table is left out (with a log line) while the others are kept. The
    // trigger is always momentary; the edge state starts off.
    static std::shared_ptr<ChainStateSnapshot> decode(const Decoder& decoder);
    // Writes every key but "thumbnailData" always, that one only when there is a thumbnail.
    void encode(Encoder& encoder) const;

private:
    std::shared_ptr<BoolValue> trigger_;
    std::atomic<bool> lastTriggerState_{false};
    std::optional<Bytes> thumbnailData_;
};

template <>
struct Coding<ChainStateSnapshot> {
    static std::string typeName() { return "ChainStateSnapshot"; }
    static std::shared_ptr<ChainStateSnapshot> decode(const Decoder& decoder) {
        return ChainStateSnapshot::decode(decoder);
    }
    static void encode(Encoder& encoder, const ChainStateSnapshot& snapshot) { snapshot.encode(encoder); }
};

}  // namespace quillora
