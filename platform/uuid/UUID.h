#pragma once

#include <array>
#include <compare>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace quillora {

// A 128-bit identifier in RFC 4122 byte order. Its text form is the 36-character form with
// upper-case hex digits, the form stored in files and embedded in derived names.
class UUID {
public:
    using Bytes = std::array<uint8_t, 16>;

    // The nil identifier (all zero).
    constexpr UUID() : bytes_{} {}
    explicit constexpr UUID(const Bytes& bytes) : bytes_(bytes) {}

    // A new random (version 4) identifier.
    static UUID random();
    // Parses the 36-character form, either case; anything else gives none.
    static std::optional<UUID> fromString(std::string_view text);
    // Name-based version-5 identifier (SHA-1 over the namespace bytes and the UTF-8 name):
    // the same inputs give the same identifier on every machine. Throws std::runtime_error when
    // the digest fails (the system cannot compute SHA-1): there is no identifier to give then.
    static UUID initNameBased(const UUID& namespaceID, std::string_view name);

    std::string uuidString() const;
    const Bytes& bytes() const { return bytes_; }
    bool isNil() const;

    // The first eight bytes as a big-endian integer (seeds for deterministic random picks).
    uint64_t firstEightBytes() const;

    friend constexpr bool operator==(const UUID&, const UUID&) = default;
    friend constexpr auto operator<=>(const UUID&, const UUID&) = default;

private:
    Bytes bytes_;
};

}  // namespace quillora

template <>
struct std::hash<quillora::UUID> {
    size_t operator()(const quillora::UUID& id) const noexcept;
};
