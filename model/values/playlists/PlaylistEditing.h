#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>

#include "model/values/playlists/PlaylistSource.h"

namespace quillora {

// The editing operations every playlist shares, over its PlaylistSource face: what the playlist
// bar, drag and drop and undo use to change a list while the selected item stays selected.
// Main thread.
class PlaylistEditing {
public:
    // The position of the first item with the item's id, or -1.
    template <class Item>
    static int64_t indexOfItem(const PlaylistSource<Item>& playlist, const Item& item) {
        const auto& sources = playlist.sources();
        for (size_t i = 0; i < sources.size(); ++i)
            if (sources[i]->id() == item.id()) return static_cast<int64_t>(i);
        return -1;
    }

    // After a change of the list: the previously selected item keeps its selection at its new
    // position without being shown again; else the fallback item is selected; else the
    // selection is clamped to the last position.
    template <class Item>
    static void restoreSelection(PlaylistSource<Item>& playlist, const std::shared_ptr<Item>& previous,
                                 const std::shared_ptr<Item>& fallback) {
        if (previous) {
            int64_t index = indexOfItem(playlist, *previous);
            if (index >= 0) {
                if (index != playlist.selected()) playlist.reindexSelection(index);
                return;
            }
        }
        if (fallback) {
            int64_t index = indexOfItem(playlist, *fallback);
            if (index >= 0) {
                playlist.setSelected(index);
                return;
            }
        }
        int64_t last = std::max<int64_t>(static_cast<int64_t>(playlist.sources().size()) - 1, 0);
        playlist.setSelected(std::min(playlist.selected(), last));
    }

    // Removes the item, un-inspects it, and keeps the selected item selected (when the selected
    // item itself goes, the index stays, clamped to the new last position).
    template <class Item>
    static void removeItem(PlaylistSource<Item>& playlist, const Item& item) {
        std::shared_ptr<Item> selected = playlist.selectedSource();
        int64_t index = indexOfItem(playlist, item);
        if (index < 0) return;
        auto sources = playlist.sources();
        std::shared_ptr<Item> removed = sources[static_cast<size_t>(index)];
        sources.erase(sources.begin() + index);
        playlist.setSources(std::move(sources));
        if (playlist.inspectedItemID() == removed->id()) playlist.setInspectedItemID(std::nullopt);
        if (selected && selected->id() == removed->id()) selected.reset();
        restoreSelection(playlist, selected, std::shared_ptr<Item>());
    }

    // Inserts the item behind `after` (appends when `after` is absent or not in the list),
    // inspects it, and keeps the selection; a playlist without a selection selects it.
    template <class Item>
    static void insertItem(PlaylistSource<Item>& playlist, const std::shared_ptr<Item>& item,
                           const std::shared_ptr<Item>& after) {
        std::shared_ptr<Item> selected = playlist.selectedSource();
        auto sources = playlist.sources();
        int64_t index = after ? indexOfItem(playlist, *after) : -1;
        size_t position = index >= 0 ? static_cast<size_t>(index) + 1 : sources.size();
        sources.insert(sources.begin() + static_cast<std::ptrdiff_t>(position), item);
        playlist.setSources(std::move(sources));
        playlist.setInspectedItemID(item->id());
        restoreSelection(playlist, selected, item);
    }

    // Empties the list, selects position 0 and inspects nothing.
    template <class Item>
    static void removeAllItems(PlaylistSource<Item>& playlist) {
        playlist.setSources({});
        playlist.setSelected(0);
        playlist.setInspectedItemID(std::nullopt);
    }
};

}  // namespace quillora
