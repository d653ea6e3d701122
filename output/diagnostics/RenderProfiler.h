#pragma once

#include <atomic>
#include <climits>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>
#include <vector>

#include "output/diagnostics/RenderProfileLabel.h"
#include "platform/observe/Published.h"

namespace quillora {

// Measures, while switched on, where each frame of the render thread goes: a tree of nodes that
// lives across frames (consumers, sections, tracks, chains, effects...), with smoothed CPU times
// and, one node per even frame, an isolated time. Everything that measures runs on the render
// thread; call sites test isActive first, so an inactive profiler costs one flag test.
class RenderProfiler : public ObservableObject {
public:
    struct NodeKey {
        const void* subject = nullptr;
        long long parent = -1;
        std::optional<RenderProfileLabel> label;
        bool operator==(const NodeKey&) const = default;
    };
    struct NodeKeyHash {
        size_t operator()(const NodeKey& key) const;
    };

    struct Node {
        RenderProfileNodeKind kind = RenderProfileNodeKind::section;
        int parent = -1;
        std::optional<RenderProfileLabel> label;
        std::weak_ptr<const void> subject;
        const void* subjectIdentity = nullptr;
        uint8_t features = 0;
        double frameCPU = 0;
        double frameGPUMs = 0;
        double cpuMs = 0;
        double gpuMs = 0;
        std::optional<double> isolatedMs;
        uint64_t lastSeenFrame = 0;
    };

    struct Frame {
        std::vector<Node> nodes;
        uint64_t frameIndex = 0;
        double frameMs = 0;
        bool hasGPUTimestamps = false;
    };

    struct Token {
        int node = -1;
        size_t depth = 0;
        double start = 0;
        bool isolated = false;
    };

    static RenderProfiler& shared();
    explicit RenderProfiler(std::function<double()> mediaClock);

    // Set while the profiler measures frames, and from the start of an isolation frame until its
    // isolated node ends.
    static std::atomic<bool> isActive;
    static std::atomic<bool> isolationArmed;
    static constexpr int isolationFlushMode = 4;

    // The switch (main thread). Its render-side copy is read by the render manager each frame.
    Published<bool> isEnabled{false, this};
    void setEnabled(bool enabled);
    bool requestedEnabled() const { return requestedEnabled_.load(std::memory_order_relaxed); }

    // Render thread.
    void beginFrame();
    void endFrame();
    void reset();
    void resetGPU();
    std::optional<Token> beginNode(const std::shared_ptr<const void>& subject, std::optional<RenderProfileLabel> label,
                                   RenderProfileNodeKind kind);
    double endNode(int node, size_t depth, bool isolated, double start);
    bool isRenderThread() const { return hasRenderThread_ && renderThread_ == std::this_thread::get_id(); }

    // The latest frame handed over every fifteenth frame (main thread takes it).
    std::optional<Frame> takePendingFrame();

    const std::vector<Node>& nodes() const { return nodes_; }
    uint64_t frameIndex() const { return frameIndex_; }
    double frameMs() const { return frameMs_; }
    int visitCount() const { return visitCount_; }
    int isolationTarget() const { return isolationTarget_; }
    bool isIsolationFrame() const { return isIsolationFrame_; }

private:
    int findOrCreateNode(const std::shared_ptr<const void>& subject, std::optional<RenderProfileLabel> label,
                         RenderProfileNodeKind kind, int parent);

    std::function<double()> mediaClock_;
    std::atomic<bool> requestedEnabled_{false};
    std::thread::id renderThread_;
    bool hasRenderThread_ = false;
    uint64_t frameIndex_ = 0;
    double frameStart_ = 0;
    double frameMs_ = 0;
    bool isIsolationFrame_ = false;
    int isolationTarget_ = -1;
    int isolationCursor_ = 0;
    int visitCount_ = 0;
    int lastVisitCount_ = 1;
    std::vector<Node> nodes_;
    std::unordered_map<NodeKey, int, NodeKeyHash> nodeIndex_;
    std::vector<int> stack_;
    std::vector<int> visitedThisFrame_;
    std::mutex pendingLock_;
    std::optional<Frame> pendingFrame_;
};

}  // namespace quillora
