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
#include <future>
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

// Keeps the render-side writes that the main thread posts from landing until released, so
// that a form written straight after reading shows what reading itself assigned.
class HeldRenderWrites {
public:
    HeldRenderWrites() {
        renderMutexWriteQueue().async([released = released_.get_future().share()] { released.wait(); });
    }
    ~HeldRenderWrites() { release(); }
    void release() {
        if (held_) released_.set_value();
        held_ = false;
    }

private:
    std::promise<void> released_;
    bool held_ = true;
};

inline void reportDifference(const char* what, const std::string& first, const std::string& second) {
    std::size_t at = 0;
    while (at < first.size() && at < second.size() && first[at] == second[at]) ++at;
    std::size_t from = at > 120 ? at - 120 : 0;
    std::fprintf(stderr, "first near the difference:  %s\nsecond near the difference: %s\n",
                 first.substr(from, 240).c_str(), second.substr(from, 240).c_str());
    fail(what, first.size(), second.size());
}

// Reads with `read(json)` (which returns the decoded object or throws DecodingError) and writes
// with `write(object)` (which returns the written JSON) twice: at once, while what reading
// posted is held back, and again once it has landed; the two must be equal (reading publishes
// each value once). Returns the written text, or nothing when the input does not read.
template <class Read, class Write>
std::optional<std::string> readAndWrite(const nlohmann::json& json, Read& read, Write& write) {
    HeldRenderWrites held;
    std::optional<decltype(read(json))> decoded;
    try {
        decoded.emplace(read(json));
    } catch (const DecodingError&) {
        held.release();
        settle();
        return std::nullopt;
    }
    std::string atOnce = dumpJSON(write(*decoded));
    held.release();
    settle();
    std::string settled = dumpJSON(write(*decoded));
    decoded.reset();
    settle();
    if (atOnce != settled) reportDifference("the written form changed once the writes posted while reading landed", atOnce, settled);
    return settled;
}

// Reads the input, writes it, reads the written form back and writes it again: what was
// written must read back, and the second write must not be longer than the first.
template <class Read, class Write>
void roundTrip(const nlohmann::json& json, Read read, Write write) {
    std::optional<std::string> first = readAndWrite(json, read, write);
    if (!first) return;
    nlohmann::json written = parseJSON(*first);
    std::optional<std::string> second;
    try {
        second = readAndWrite(written, read, write);
    } catch (const DecodingError& error) {
        std::fprintf(stderr, "%s\n", error.what());
        fail("the written form does not read back", first->size(), 0);
    }
    if (!second) fail("the written form does not read back", first->size(), 0);
    if (second->size() > first->size()) reportDifference("the second write is longer than the first", *first, *second);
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

// A whole target's input: parsed once, then round-tripped as each of the types in turn.
template <class... Types>
int roundTripCodingInput(const std::uint8_t* data, std::size_t size) {
    nlohmann::json json;
    if (parse(bytesOf(data, size), json)) (roundTripCoding<Types>(json), ...);
    return 0;
}

}  // namespace quillora::fuzzing
