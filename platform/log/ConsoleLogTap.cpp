#include "platform/log/ConsoleLogTap.h"

#include <pthread.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <thread>

namespace quillora {
namespace {

// Replaces each invalid UTF-8 sequence with U+FFFD.
std::string decodeUTF8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    size_t i = 0;
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    while (i < bytes.size()) {
        unsigned char c = data[i];
        size_t length = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        bool valid = length > 0 && i + length <= bytes.size();
        for (size_t k = 1; valid && k < length; ++k) valid = (data[i + k] & 0xC0) == 0x80;
        if (valid && length > 1) {
            uint32_t cp = length == 2 ? (c & 0x1F) : length == 3 ? (c & 0x0F) : (c & 0x07);
            for (size_t k = 1; k < length; ++k) cp = cp << 6 | (data[i + k] & 0x3F);
            valid = !(length == 2 && cp < 0x80) && !(length == 3 && cp < 0x800) && !(length == 4 && cp < 0x10000) &&
                    cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF);
        }
        if (valid) {
            out.append(bytes.substr(i, length));
            i += length;
        } else {
            out.append("\xEF\xBF\xBD");
            i += 1;
        }
    }
    return out;
}

}  // namespace

std::shared_ptr<ConsoleLogTap> ConsoleLogTap::shared() {
    static auto tap = make();
    return tap;
}

std::shared_ptr<ConsoleLogTap> ConsoleLogTap::make() { return std::shared_ptr<ConsoleLogTap>(new ConsoleLogTap()); }

ConsoleLogTap::ConsoleLogTap() { ring_.reserve(capacity); }

void ConsoleLogTap::start() {
    std::lock_guard guard(lock_);
    if (isStarted_) return;
    isStarted_ = true;
    std::setvbuf(stdout, nullptr, _IOLBF, BUFSIZ);
    tapStream(STDOUT_FILENO, "out");
    tapStream(STDERR_FILENO, "err");
}

bool ConsoleLogTap::tapStream(int descriptor, const std::string& name) {
    int saved = dup(descriptor);
    int fds[2];
    if (saved < 0 || pipe(fds) != 0) {
        if (saved >= 0) close(saved);
        return false;
    }
    if (dup2(fds[1], descriptor) < 0) {
        close(fds[0]);
        close(fds[1]);
        close(saved);
        return false;
    }
    close(fds[1]);
    std::weak_ptr<ConsoleLogTap> weak = weak_from_this();
    std::thread([weak, readEnd = fds[0], saved, descriptor, name] {
        std::string threadName = "console-tap." + name;  // "com.quillora.console-tap.<name>", short form
        pthread_setname_np(pthread_self(), threadName.substr(0, 15).c_str());
        if (auto tap = weak.lock()) tap->pump(readEnd, saved, descriptor, name);
    }).detach();
    return true;
}

void ConsoleLogTap::pump(int readEnd, int savedDescriptor, int tappedDescriptor, std::string name) {
    std::string pending;
    char buffer[16384];
    bool readFailed = false;
    for (;;) {
        ssize_t count = read(readEnd, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR) continue;
        if (count < 0) readFailed = true;
        if (count <= 0) break;
        for (ssize_t written = 0; written < count;) {
            ssize_t n = write(savedDescriptor, buffer + written, static_cast<size_t>(count - written));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;  // the chunk is still stored
            written += n;
        }
        storeChunk(name, pending, std::string_view(buffer, static_cast<size_t>(count)));
    }
    // After a read error the stream goes back to where it went before, so writers can never block
    // on a full pipe. End of file means the tapped descriptor itself was closed: leave it alone.
    if (readFailed) dup2(savedDescriptor, tappedDescriptor);
    close(readEnd);
    close(savedDescriptor);
}

void ConsoleLogTap::storeChunk(const std::string& stream, std::string& pending, std::string_view bytes) {
    pending.append(bytes);
    size_t lastFeed = pending.rfind('\n');
    std::string complete;
    if (lastFeed == std::string::npos) {
        if (pending.size() < maximumPendingBytes) return;
        complete.swap(pending);
    } else {
        complete = pending.substr(0, lastFeed);
        pending.erase(0, lastFeed + 1);
    }
    auto date = std::chrono::system_clock::now();
    std::string text = decodeUTF8(complete);

    std::lock_guard guard(lock_);
    size_t begin = 0;
    for (;;) {
        size_t end = text.find('\n', begin);
        Line line{date, stream, text.substr(begin, end == std::string::npos ? std::string::npos : end - begin)};
        if (ring_.size() == capacity) {
            ring_[nextIndex_] = std::move(line);
        } else {
            ring_.push_back(std::move(line));
        }
        nextIndex_ = (nextIndex_ + 1) % capacity;
        ++storedCount_;
        if (end == std::string::npos) break;
        begin = end + 1;
    }
    stored_.notify_all();
}

std::vector<ConsoleLogTap::Line> ConsoleLogTap::lines(std::chrono::system_clock::time_point since) const {
    std::lock_guard guard(lock_);
    std::vector<Line> result;
    auto keep = [&](const Line& line) {
        if (line.date >= since) result.push_back(line);
    };
    if (ring_.size() == capacity) {
        for (size_t i = nextIndex_; i < ring_.size(); ++i) keep(ring_[i]);
        for (size_t i = 0; i < nextIndex_; ++i) keep(ring_[i]);
    } else {
        for (const auto& line : ring_) keep(line);
    }
    return result;
}

bool ConsoleLogTap::waitForLineCount(size_t count, std::chrono::milliseconds timeout) const {
    std::unique_lock guard(lock_);
    return stored_.wait_for(guard, timeout, [&] { return storedCount_ >= count; });
}

}  // namespace quillora
