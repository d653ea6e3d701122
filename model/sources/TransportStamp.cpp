#include "model/sources/TransportStamp.h"

#include <atomic>

namespace quillora {
namespace {

std::atomic<uint64_t> restartStamp{0};
std::atomic<bool> jumpFlag{false};

}  // namespace

uint64_t transportRestartStamp() { return restartStamp.load(std::memory_order_relaxed); }

void incrementTransportRestartStamp() { restartStamp.fetch_add(1, std::memory_order_relaxed); }

bool transportJumpFlag() { return jumpFlag.load(std::memory_order_relaxed); }

void setTransportJumpFlag(bool jumped) { jumpFlag.store(jumped, std::memory_order_relaxed); }

}  // namespace quillora
