#include "output/diagnostics/RenderProfiler.h"

#include <algorithm>

#include "platform/clock/HostClock.h"

namespace quillora {

std::atomic<bool> RenderProfiler::isActive{false};
std::atomic<bool> RenderProfiler::isolationArmed{false};

size_t RenderProfiler::NodeKeyHash::operator()(const NodeKey& key) const {
    size_t h = std::hash<bool>()(key.subject != nullptr);
    auto mix = [&h](size_t value) { h ^= value + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2); };
    if (key.subject) mix(std::hash<const void*>()(key.subject));
    mix(std::hash<long long>()(key.parent));
    mix(std::hash<bool>()(key.label.has_value()));
    if (key.label) mix(std::hash<std::string_view>()(title(*key.label)));
    return h;
}

RenderProfiler& RenderProfiler::shared() {
    static auto* profiler = new RenderProfiler([] { return HostClock::mediaTime(); });
    return *profiler;
}

RenderProfiler::RenderProfiler(std::function<double()> mediaClock) : mediaClock_(std::move(mediaClock)) {
    stack_.reserve(64);
    visitedThisFrame_.reserve(256);
}

void RenderProfiler::setEnabled(bool enabled) {
    if (isEnabled.get() == enabled) return;
    isEnabled = enabled;
    requestedEnabled_.store(enabled);
    if (!enabled) {
        std::lock_guard guard(pendingLock_);
        pendingFrame_.reset();
    }
}

void RenderProfiler::beginFrame() {
    isActive.store(true);
    renderThread_ = std::this_thread::get_id();
    hasRenderThread_ = true;
    frameIndex_ += 1;
    frameStart_ = mediaClock_();
    stack_.clear();
    visitedThisFrame_.clear();
    visitCount_ = 0;

    isIsolationFrame_ = frameIndex_ % 2 == 0;
    if (!isIsolationFrame_) {
        isolationTarget_ = -1;
    } else {
        isolationTarget_ = isolationCursor_ % std::max(lastVisitCount_, 1);
        isolationCursor_ += 1;
        isolationArmed.store(true);
    }
    if (nodes_.size() > 4096) {
        reset();
        resetGPU();
    }
}

void RenderProfiler::resetGPU() {
    // GPU pass timing has no samples in flight yet; nothing to drop.
}

int RenderProfiler::findOrCreateNode(const std::shared_ptr<const void>& subject, std::optional<RenderProfileLabel> label,
                                     RenderProfileNodeKind kind, int parent) {
    NodeKey key{subject.get(), subject ? LLONG_MIN : parent, label};
    int index;
    auto found = nodeIndex_.find(key);
    if (found != nodeIndex_.end()) {
        index = found->second;
        Node& node = nodes_[static_cast<size_t>(index)];
        if (subject) {
            auto alive = node.subject.lock();
            if (!alive || alive.get() != subject.get()) {
                // The identity was reused by a new object: start the node afresh.
                node = Node{};
                node.kind = kind;
                node.parent = parent;
                node.label = label;
                node.subject = subject;
                node.subjectIdentity = subject.get();
            }
        }
    } else {
        Node node;
        node.kind = kind;
        node.parent = parent;
        node.label = label;
        node.subject = subject;
        node.subjectIdentity = subject.get();
        index = static_cast<int>(nodes_.size());
        nodes_.push_back(std::move(node));
        nodeIndex_.emplace(key, index);
    }
    Node& node = nodes_[static_cast<size_t>(index)];
    if (node.lastSeenFrame != frameIndex_) {
        node.lastSeenFrame = frameIndex_;
        visitedThisFrame_.push_back(index);
    }
    return index;
}

std::optional<RenderProfiler::Token> RenderProfiler::beginNode(const std::shared_ptr<const void>& subject,
                                                               std::optional<RenderProfileLabel> label,
                                                               RenderProfileNodeKind kind) {
    if (!isRenderThread()) return std::nullopt;
    int parent = stack_.empty() ? -1 : stack_.back();
    int index = findOrCreateNode(subject, label, kind, parent);
    bool isolated = false;
    if (static_cast<uint8_t>(kind) <= static_cast<uint8_t>(RenderProfileNodeKind::effect)) {
        int visit = visitCount_;
        visitCount_ += 1;
        isolated = visit == isolationTarget_;
        // Draining in-flight GPU work before an isolated node belongs to GPU pass timing.
    }
    Token token{index, stack_.size(), mediaClock_(), isolated};
    stack_.push_back(index);
    return token;
}

double RenderProfiler::endNode(int node, size_t depth, bool isolated, double start) {
    double now = mediaClock_();
    if (depth < stack_.size()) stack_.resize(depth);
    double elapsed = now - start;
    if (node < 0 || node >= static_cast<int>(nodes_.size())) return elapsed * 1000;
    Node& entry = nodes_[static_cast<size_t>(node)];
    if (isolated) {
        isolationArmed.store(false);
        double e = elapsed * 1000;
        if (entry.isolatedMs && *entry.isolatedMs != 0) e = (e - *entry.isolatedMs) * 0.35 + *entry.isolatedMs;
        entry.isolatedMs = e;
    }
    if (!isIsolationFrame_) entry.frameCPU += elapsed;
    return elapsed * 1000;
}

void RenderProfiler::endFrame() {
    isolationArmed.store(false);
    lastVisitCount_ = std::max(visitCount_, 1);
    if (!isIsolationFrame_) {
        double ms = (mediaClock_() - frameStart_) * 1000;
        frameMs_ = frameMs_ == 0 ? ms : (ms - frameMs_) * 0.1 + frameMs_;
        for (int index : visitedThisFrame_) {
            Node& node = nodes_[static_cast<size_t>(index)];
            double c = node.frameCPU * 1000;
            node.cpuMs = node.cpuMs == 0 ? c : (c - node.cpuMs) * 0.1 + node.cpuMs;
        }
    }
    for (int index : visitedThisFrame_) nodes_[static_cast<size_t>(index)].frameCPU = 0;
    if (frameIndex_ % 15 == 0) {
        std::lock_guard guard(pendingLock_);
        pendingFrame_ = Frame{nodes_, frameIndex_, frameMs_, false};
    }
}

void RenderProfiler::reset() {
    nodes_.clear();
    nodeIndex_.clear();
    stack_.clear();
    visitedThisFrame_.clear();
    lastVisitCount_ = 1;
}

std::optional<RenderProfiler::Frame> RenderProfiler::takePendingFrame() {
    std::lock_guard guard(pendingLock_);
    auto frame = std::move(pendingFrame_);
    pendingFrame_.reset();
    return frame;
}

}  // namespace quillora
