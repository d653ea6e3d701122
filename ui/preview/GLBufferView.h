#pragma once

// The engine's GL header must come before Qt's GL headers.
#include <epoxy/gl.h>

#include <QOpenGLWidget>
#include <memory>
#include <mutex>

#include "platform/gpu/Program.h"

namespace quillora {
namespace gpu {
class ImageBuffer;
}

// A widget that shows GL image buffers, fitted to its bounds with a flip/split transform.
// drawBuffer may be called from any thread; the widget draws on the main thread in Qt's context,
// which shares textures with the engine's contexts.
class GLBufferView : public QOpenGLWidget {
public:
    // The cross-thread side of the view. It outlives the widget; once the widget is gone, buffers
    // handed to it are dropped.
    class Mailbox {
    public:
        void drawBuffer(const std::shared_ptr<gpu::ImageBuffer>& buffer);
        void setOnlyDrawNewStuff(bool onlyNew);
        int drawRequests() const;

    private:
        friend class GLBufferView;
        mutable std::mutex mutex_;
        QObject* target_ = nullptr;
        bool onlyDrawNewStuff_ = false;
        bool hasReceived_ = false;
        std::shared_ptr<gpu::ImageBuffer> lastReceived_;
        uint64_t lastTimestamp_ = 0;
        std::shared_ptr<gpu::ImageBuffer> pending_;
        bool hasPending_ = false;
        int drawRequests_ = 0;
    };

    explicit GLBufferView(QWidget* parent = nullptr);
    ~GLBufferView() override;

    const std::shared_ptr<Mailbox>& mailbox() const { return mailbox_; }
    void setOnlyDrawNewStuff(bool onlyNew) { mailbox_->setOnlyDrawNewStuff(onlyNew); }
    void setScaleW(float scale);
    void setScaleH(float scale);
    void setTranslateX(float translate);
    // Re-derives the drawing geometry from the widget's current bounds.
    void setBounds();

protected:
    void initializeGL() override;
    void paintGL() override;

private:
    std::shared_ptr<Mailbox> mailbox_ = std::make_shared<Mailbox>();
    std::shared_ptr<gpu::ImageBuffer> shown_;
    gpu::Program program_;
    GLuint vertexArray_ = 0;
    float scaleW_ = 1, scaleH_ = 1, translateX_ = 0;
};

}  // namespace quillora
