#include "platform/uuid/UUID.h"

#include <openssl/err.h>
#include <openssl/evp.h>
#include <uuid/uuid.h>

#include <cstring>
#include <iterator>
#include <memory>
#include <random>
#include <stdexcept>

namespace quillora {

UUID UUID::random() {
    // Stored objects make identifiers by the thousand while a project decodes; a per-thread
    // generator seeded once from the system's entropy avoids a system call per identifier.
    thread_local std::mt19937_64 engine = [] {
        Bytes seedBytes;
        uuid_generate_random(seedBytes.data());
        uint32_t words[8];
        std::memcpy(words, seedBytes.data(), 16);
        uuid_generate_random(seedBytes.data());
        std::memcpy(words + 4, seedBytes.data(), 16);
        std::seed_seq seed(std::begin(words), std::end(words));
        return std::mt19937_64(seed);
    }();
    uint64_t high = engine(), low = engine();
    Bytes bytes;
    std::memcpy(bytes.data(), &high, 8);
    std::memcpy(bytes.data() + 8, &low, 8);
    bytes[6] = static_cast<uint8_t>((bytes[6] & 0x0F) | 0x40);
    bytes[8] = static_cast<uint8_t>((bytes[8] & 0x3F) | 0x80);
    return UUID(bytes);
}

std::optional<UUID> UUID::fromString(std::string_view text) {
    if (text.size() != 36) return std::nullopt;
    Bytes bytes{};
    size_t byteIndex = 0;
    auto hexValue = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    for (size_t i = 0; i < 36;) {
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (text[i] != '-') return std::nullopt;
            ++i;
            continue;
        }
        int high = hexValue(text[i]);
        int low = hexValue(text[i + 1]);
        if (high < 0 || low < 0) return std::nullopt;
        bytes[byteIndex++] = static_cast<uint8_t>(high << 4 | low);
        i += 2;
    }
    return UUID(bytes);
}

UUID UUID::initNameBased(const UUID& namespaceID, std::string_view name) {
    // A digest that failed (no memory, no provider for SHA-1) leaves the buffer undefined; such
    // bytes would make an identifier that differs from run to run, so it is an error instead.
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    uint8_t digest[EVP_MAX_MD_SIZE];
    unsigned int digestLength = 0;
    bool digested = context && EVP_DigestInit_ex(context.get(), EVP_sha1(), nullptr) == 1 &&
                    EVP_DigestUpdate(context.get(), namespaceID.bytes_.data(), namespaceID.bytes_.size()) == 1 &&
                    EVP_DigestUpdate(context.get(), name.data(), name.size()) == 1 &&
                    EVP_DigestFinal_ex(context.get(), digest, &digestLength) == 1;
    if (!digested || digestLength < Bytes().size()) {
        ERR_clear_error();  // the failure is reported here, not left for the next caller of the library
        throw std::runtime_error("Could not make a name-based identifier: the SHA-1 digest failed.");
    }
    Bytes bytes;
    std::memcpy(bytes.data(), digest, bytes.size());
    bytes[6] = static_cast<uint8_t>((bytes[6] & 0x0F) | 0x50);
    bytes[8] = static_cast<uint8_t>((bytes[8] & 0x3F) | 0x80);
    return UUID(bytes);
}

std::string UUID::uuidString() const {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(36);
    for (size_t i = 0; i < bytes_.size(); ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) text.push_back('-');
        text.push_back(digits[bytes_[i] >> 4]);
        text.push_back(digits[bytes_[i] & 0x0F]);
    }
    return text;
}

bool UUID::isNil() const {
    for (uint8_t b : bytes_)
        if (b != 0) return false;
    return true;
}

uint64_t UUID::firstEightBytes() const {
    uint64_t value = 0;
    for (size_t i = 0; i < 8; ++i) value = value << 8 | bytes_[i];
    return value;
}

}  // namespace quillora

size_t std::hash<quillora::UUID>::operator()(const quillora::UUID& id) const noexcept {
    uint64_t a = 0, b = 0;
    std::memcpy(&a, id.bytes().data(), 8);
    std::memcpy(&b, id.bytes().data() + 8, 8);
    return static_cast<size_t>(a ^ (b * 0x9E3779B97F4A7C15ull));
}
