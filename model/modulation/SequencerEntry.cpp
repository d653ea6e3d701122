#include "model/modulation/SequencerEntry.h"

#include <algorithm>
#include <string_view>

#include "model/modulation/GlobalSequencer.h"
#include "model/modulation/ManualModSources.h"
#include "model/modulation/Sequencer.h"
#include "model/parameters/ParameterIndexEntry.h"
#include "model/values/CombineLayer.h"
#include "model/values/FloatValue.h"

namespace quillora {
namespace {

std::vector<std::string> splitPath(const std::string& path) {
    std::vector<std::string> pieces;
    std::string_view separator = ParameterIndexEntry::separator;
    size_t start = 0;
    while (true) {
        size_t at = path.find(separator, start);
        if (at == std::string::npos) {
            pieces.push_back(path.substr(start));
            return pieces;
        }
        pieces.push_back(path.substr(start, at - start));
        start = at + separator.size();
    }
}

class EntryCollector {
public:
    void add(SequencerEntry entry) {
        if (std::any_of(entries_.begin(), entries_.end(),
                        [&](const SequencerEntry& listed) { return listed.sequencer == entry.sequencer; }))
            return;
        entries_.push_back(std::move(entry));
    }

    void walkLayers(const FloatValue& value, const std::string& title, const std::optional<std::string>& path) {
        const auto& layers = value.combineLayers();
        for (size_t k = 0; k < layers.size(); ++k) {
            const std::shared_ptr<FloatValue>& input = layers[k]->input();
            if (!input) continue;
            std::string layerTitle = title + " \u00B7 Source " + std::to_string(k + 2);
            if (input->map() && input->map()->source == ParameterSource::sequencer && input->sequencer())
                add(SequencerEntry{input->sequencer(), layerTitle, path, input->scale(), input, std::nullopt});
            walkLayers(*input, layerTitle, path);
        }
    }

    std::vector<SequencerEntry> take() { return std::move(entries_); }

private:
    std::vector<SequencerEntry> entries_;
};

}  // namespace

std::vector<SequencerEntry> SequencerEntry::globalSequencerEntries(const ManualModSources& sources) {
    std::vector<SequencerEntry> entries;
    const auto& globals = sources.globalSequencers();
    for (size_t i = 0; i < globals.size(); ++i)
        entries.push_back(SequencerEntry{globals[i]->sequencer, globals[i]->name.get(), std::nullopt, nullptr, nullptr,
                                         static_cast<int64_t>(i)});
    return entries;
}

std::vector<SequencerEntry> SequencerEntry::sequencerEntries(const std::vector<ParameterIndexEntry>& index) {
    EntryCollector collector;
    for (const ParameterIndexEntry& entry : index) {
        std::shared_ptr<Sequencer> own = entry.readLocalSequencer ? entry.readLocalSequencer() : nullptr;
        const std::shared_ptr<FloatValue>& value = entry.floatValue;
        if (!own && !value) continue;
        std::vector<std::string> pieces = splitPath(entry.path);
        std::string title = pieces.back();
        std::optional<std::string> path;
        if (pieces.size() > 1) {
            std::string joined;
            for (size_t i = 0; i + 1 < pieces.size(); ++i) joined += (i ? " \u00B7 " : "") + pieces[i];
            path = joined;
        }
        if (own)
            collector.add(SequencerEntry{own, title, path, value ? value->scale() : nullptr, value, std::nullopt});
        if (value) collector.walkLayers(*value, title, path);
    }
    return collector.take();
}

}  // namespace quillora
