#pragma once

#include <sigc++/connection.h>

namespace quillora {

// Owns one signal connection and cuts it when it goes away.
class Subscription {
public:
    Subscription() = default;
    explicit Subscription(sigc::connection connection) : connection_(connection) {}
    Subscription(Subscription&& other) noexcept : connection_(other.connection_) { other.connection_ = {}; }
    Subscription& operator=(Subscription&& other) noexcept {
        if (this != &other) {
            connection_.disconnect();
            connection_ = other.connection_;
            other.connection_ = {};
        }
        return *this;
    }
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;
    ~Subscription() { connection_.disconnect(); }

    void cancel() { connection_.disconnect(); }
    bool connected() const { return connection_.connected(); }

private:
    sigc::connection connection_;
};

}  // namespace quillora
