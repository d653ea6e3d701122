#pragma once

#include <exception>
#include <optional>
#include <string>
#include <string_view>

#include "platform/coding/AnyCodingKey.h"

namespace quillora {

// The one error type of decoding. Thrown only while decoding; the reader's edge catches it
// (the top-level helpers in JSONCoding.h turn every parse failure into one as well).
class DecodingError : public std::exception {
public:
    enum class Kind { typeMismatch, valueNotFound, keyNotFound, dataCorrupted };

    struct Context {
        CodingPath codingPath;
        std::string debugDescription;
        // The error that caused this one, when the thrower chose to keep it.
        std::exception_ptr underlyingError;
    };

    static DecodingError typeMismatch(std::string typeName, Context context);
    static DecodingError valueNotFound(std::string typeName, Context context);
    static DecodingError keyNotFound(AnyCodingKey key, Context context);
    static DecodingError dataCorrupted(Context context);

    // The same errors at the coding path of a decoder or container, for the descriptions that
    // stored types define themselves.
    template <class Site>
        requires requires(const Site& site) { site.codingPath(); }
    static DecodingError dataCorrupted(const Site& site, std::string description) {
        return dataCorrupted(Context{site.codingPath(), std::move(description), nullptr});
    }
    template <class Site>
        requires requires(const Site& site) { site.codingPath(); }
    static DecodingError typeMismatch(std::string typeName, const Site& site, std::string description,
                                      std::exception_ptr underlyingError = nullptr) {
        return typeMismatch(std::move(typeName),
                            Context{site.codingPath(), std::move(description), std::move(underlyingError)});
    }
    template <class Site>
        requires requires(const Site& site) { site.codingPath(); }
    static DecodingError valueNotFound(std::string typeName, const Site& site, std::string description) {
        return valueNotFound(std::move(typeName), Context{site.codingPath(), std::move(description), nullptr});
    }
    // Data corrupted at the path of a key of a keyed container (the key itself included).
    static DecodingError dataCorruptedForKey(std::string_view key, const KeyedDecodingContainer& container,
                                             std::string description);

    Kind kind() const { return kind_; }
    // The expected type for typeMismatch and valueNotFound; empty otherwise.
    const std::string& typeName() const { return typeName_; }
    // The missing key for keyNotFound.
    const std::optional<AnyCodingKey>& key() const { return key_; }
    const Context& context() const { return context_; }
    const CodingPath& codingPath() const { return context_.codingPath; }
    const std::string& debugDescription() const { return context_.debugDescription; }
    const std::exception_ptr& underlyingError() const { return context_.underlyingError; }
    // The underlying error when it is itself a decoding error; valid while this error lives.
    const DecodingError* underlyingDecodingError() const;

    // One line: kind, path and description, e.g.
    // "keyNotFound(\"name\") at tracks[2]: No value associated with key ...".
    const char* what() const noexcept override { return message_.c_str(); }

    static std::string_view kindName(Kind kind);

private:
    DecodingError(Kind kind, std::string typeName, std::optional<AnyCodingKey> key, Context context);

    Kind kind_;
    std::string typeName_;
    std::optional<AnyCodingKey> key_;
    Context context_;
    std::string message_;
};

}  // namespace quillora
