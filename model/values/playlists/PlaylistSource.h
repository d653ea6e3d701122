#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "platform/uuid/UUID.h"

namespace quillora {

class BoolValue;

// What generic playlist code (the playlist bar, drag and drop, inspectors, tools and the
// shared editing operations) sees of a media playlist value, whatever its item type. Main
// thread, except where a member says otherwise.
template <class SourceItem>
class PlaylistSource {
public:
    using Item = SourceItem;
    using ItemList = std::vector<std::shared_ptr<SourceItem>>;

    virtual ~PlaylistSource() = default;

    virtual const ItemList& sources() const = 0;
    // Stores the list, then hands the old one to the value's undo registration.
    virtual void setSources(ItemList sources) = 0;
    virtual int64_t selected() const = 0;
    // Shows the item at the index and stores the index.
    virtual void setSelected(int64_t index) = 0;
    virtual const std::optional<UUID>& inspectedItemID() const = 0;
    virtual void setInspectedItemID(std::optional<UUID> id) = 0;

    virtual const std::shared_ptr<BoolValue>& nextTrigger() const = 0;
    virtual const std::shared_ptr<BoolValue>& prevTrigger() const = 0;
    virtual const std::shared_ptr<BoolValue>& randomTrigger() const = 0;

    // The item at `selected`, or none when the index names no item.
    virtual std::shared_ptr<SourceItem> selectedSource() const = 0;
    // Selects the item with the same id and inspects it; nothing when it is not in the list.
    virtual void selectItem(const SourceItem& item) = 0;
    // Removes the item with the same id and selects its predecessor.
    virtual void removeItem(const SourceItem& item) = 0;
    // Asks the user for a replacement of a missing or unwanted file.
    virtual void replaceItem(const std::shared_ptr<SourceItem>& item) = 0;
    // Ask for the next, previous or a random other item; the change may land later.
    virtual void selectNext() = 0;
    virtual void selectPrevious() = 0;
    virtual void selectRandom() = 0;
    // Adds and selects a dropped file when it is of the playlist's own media kind.
    virtual bool addFile(const std::filesystem::path& file) = 0;
    // Moves `selected` to where the selected item now is, after a reorder.
    virtual void reindexSelection(int64_t index) = 0;

    // Whether list changes can be undone at all (false for point-cloud playlists).
    virtual bool supportsUndo() const = 0;
    virtual bool recordsUndo() const = 0;
    virtual void setRecordsUndo(bool recordsUndo) = 0;
};

}  // namespace quillora
