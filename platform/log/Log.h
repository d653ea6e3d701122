#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace quillora {

class LogObservation;

// The one log function: writes the line as given, plus a line feed, to standard output.
void logLine(std::string_view line);

// printf-style formatting into one line.
void logf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Sees every line written through logLine/logf, on the writing thread, while the returned
// object lives. Used by tests and by in-process readers of the program's own lines.
[[nodiscard]] LogObservation observeLog(std::function<void(std::string_view)> observer);

class LogObservation {
public:
    LogObservation() = default;
    explicit LogObservation(unsigned long long id) : id_(id) {}
    LogObservation(LogObservation&& other) noexcept : id_(other.id_) { other.id_ = 0; }
    LogObservation& operator=(LogObservation&& other) noexcept;
    LogObservation(const LogObservation&) = delete;
    LogObservation& operator=(const LogObservation&) = delete;
    ~LogObservation();

private:
    unsigned long long id_ = 0;
};

}  // namespace quillora
