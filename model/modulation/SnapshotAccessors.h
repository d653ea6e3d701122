#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/modulation/SnapshotChoice.h"
#include "model/modulation/SnapshotToggle.h"

namespace quillora {

class BoolValue;
class SelectValue;
class UUID;

// The accessor code every snapshot provider shares: the text forms of choices and the records
// that hold their target weakly. A gone target, unparsable text or a value out of range leave
// the setting as it is, silently.
struct SnapshotAccessors {
    // Optional sign, then one or more ASCII digits and nothing else, within signed 64 bits.
    static std::optional<int64_t> parseInteger(std::string_view text);
    // Exactly "true" or "false".
    static std::optional<bool> parseBoolean(std::string_view text);
    // A value's 36-character id, a full stop and the suffix.
    static std::string prefixedKey(const UUID& id, std::string_view suffix);

    // A bool value's isOn, written through its setter and change handler.
    static SnapshotToggle boolValueToggle(std::string key, const std::shared_ptr<BoolValue>& value);
    // A selection's index as decimal text; only 0 ≤ n < the number of options is written.
    static SnapshotChoice selectionChoice(std::string key, const std::shared_ptr<SelectValue>& value);

    // A switch of an owner held weakly; `write` applies the owner's rule (published only, copy
    // first, copy after, or with its change handler).
    template <class Owner>
    static SnapshotToggle toggle(std::string key, const std::shared_ptr<Owner>& owner, std::function<bool(Owner&)> read,
                                 std::function<void(Owner&, bool)> write) {
        std::weak_ptr<Owner> weak = owner;
        return SnapshotToggle{std::move(key),
                              [weak, read] {
                                  auto target = weak.lock();
                                  return target ? read(*target) : false;
                              },
                              [weak, write](bool on) {
                                  if (auto target = weak.lock()) write(*target, on);
                              }};
    }

    // A choice kept as text: `parse` turns the text into the value to write, or none to ignore it.
    template <class Owner, class Value>
    static SnapshotChoice choice(std::string key, const std::shared_ptr<Owner>& owner,
                                 std::function<std::optional<std::string>(Owner&)> read,
                                 std::function<std::optional<Value>(std::string_view)> parse,
                                 std::function<void(Owner&, Value)> write) {
        std::weak_ptr<Owner> weak = owner;
        return SnapshotChoice{std::move(key),
                              [weak, read]() -> std::optional<std::string> {
                                  auto target = weak.lock();
                                  if (!target) return std::nullopt;
                                  return read(*target);
                              },
                              [weak, parse, write](const std::string& text) {
                                  auto target = weak.lock();
                                  if (!target) return;
                                  if (std::optional<Value> value = parse(text)) write(*target, std::move(*value));
                              }};
    }

    // An integer, optionally limited to the codes an enumeration defines.
    template <class Owner>
    static SnapshotChoice integerChoice(std::string key, const std::shared_ptr<Owner>& owner,
                                        std::function<int64_t(Owner&)> read, std::function<void(Owner&, int64_t)> write,
                                        std::function<bool(int64_t)> isValid = nullptr) {
        return choice<Owner, int64_t>(
            std::move(key), owner, [read](Owner& target) { return std::optional<std::string>(std::to_string(read(target))); },
            [isValid](std::string_view text) -> std::optional<int64_t> {
                std::optional<int64_t> value = parseInteger(text);
                if (value && isValid && !isValid(*value)) return std::nullopt;
                return value;
            },
            std::move(write));
    }

    // "true" or "false".
    template <class Owner>
    static SnapshotChoice booleanChoice(std::string key, const std::shared_ptr<Owner>& owner,
                                        std::function<bool(Owner&)> read, std::function<void(Owner&, bool)> write) {
        return choice<Owner, bool>(
            std::move(key), owner,
            [read](Owner& target) { return std::optional<std::string>(read(target) ? "true" : "false"); },
            [](std::string_view text) { return parseBoolean(text); }, std::move(write));
    }

    // An enumeration by its raw text (`parse` gives none for a text that names no case), or
    // free text when `parse` takes every text.
    template <class Owner, class Value>
    static SnapshotChoice namedChoice(std::string key, const std::shared_ptr<Owner>& owner,
                                      std::function<std::string(Owner&)> read,
                                      std::function<std::optional<Value>(std::string_view)> parse,
                                      std::function<void(Owner&, Value)> write) {
        return choice<Owner, Value>(
            std::move(key), owner, [read](Owner& target) { return std::optional<std::string>(read(target)); },
            std::move(parse), std::move(write));
    }
};

}  // namespace quillora
