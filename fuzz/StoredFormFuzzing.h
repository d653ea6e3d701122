#pragma once

// What every stored-form fuzz target does with its input: read it as the application reads
// that form, and for what reads, write it, read the written form back and write it again.
// Only a DecodingError of the first read is an expected outcome; anything else that escapes
// (an encoding error, a written form that does not read back, a second write longer than the
// first) aborts, and libFuzzer keeps the input.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "model/global/RenderMutex.h"
#include "platform/coding/DecodingError.h"
#include "platform/coding/JSONCoding.h"
#include "platform/dispatch/MainQueue.h"
#include "platform/dispatch/SerialQueue.h"

namespace quillora::fuzzing {

inline std::string_view bytesOf(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

[[noreturn]] inline void fail(const char* what, std::size_t first, std::size_t second) {
    std::fprintf(stderr, "stored-form fuzzing: %s (%zu then %zu bytes)\n", what, first, second);
    std::abort();
}

// Lets what reading posted run as it would in the application: render-side writes, render
// queue tasks and main-queue work, in that order and then writes again.
inline void settle() {
    renderMutexWriteQueue().sync([] {});
    renderQueue().sync([] {});
    MainQueue::drain();
    renderMutexWriteQueue().sync([] {});
    MainQueue::drain();
}

// The parsed input, or nothing when it is not JSON the reader accepts.
inline bool parse(std::string_view bytes, nlohmann::json& json) {
    try {
        json = parseJSON(bytes);
        return true;
    } catch (const DecodingError&) {
        return false;
    }
}

// Reads with `read(json)` (which returns the decoded object or throws DecodingError), writes
// with `write(object)` (which returns the written JSON); then reads the written form and
// writes it again, which must succeed and not be longer than the first write.
template <class Read, class Write>
void roundTrip(const nlohmann::json& json, Read read, Write write) {
    std::string first;
    {
        std::optional<decltype(read(json))> decoded;
        try {
            decoded.emplace(read(json));
        } catch (const DecodingError&) {
            settle();
            return;
        }
        first = dumpJSON(write(*decoded));
        settle();
    }
    std::string second;
    {
        nlohmann::json written = parseJSON(first);
        auto again = read(written);
        second = dumpJSON(write(again));
        settle();
    }
    if (second.size() > first.size()) fail("the second write is longer than the first", first.size(), second.size());
}

// The common case: a type read and written through its Coding (decodeFromJSON / encodeToJSON).
template <class T>
void roundTripCoding(const nlohmann::json& json) {
    roundTrip(
        json, [](const nlohmann::json& stored) { return decodeFromJSON<T>(stored); },
        [](const T& value) {
            if constexpr (requires { *value; }) {
                if (!value) fail("the read gave no object", 0, 0);
                return encodeToJSON(*value);
            } else
                return encodeToJSON(value);
        });
}

}  // namespace quillora::fuzzing
