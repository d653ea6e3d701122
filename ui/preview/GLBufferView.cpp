#include "ui/preview/GLBufferView.h"

#include <algorithm>

#include <QOpenGLContext>

#include "platform/gpu/ContextObjects.h"
#include "platform/gpu/ImageBuffer.h"
#include "platform/log/Log.h"

namespace quillora {
namespace {

constexpr const char* vertexSource = R"(#version 450 core
uniform vec2 fitScale;
uniform vec3 transform;  // scaleW, scaleH, translateX
uniform vec4 texRect;    // u0, v0 (image bottom), u1, v1 (image top)
out vec2 uv;
void main() {
    const vec2 corners[4] = vec2[](vec2(-1.0, -1.0), vec2(1.0, -1.0), vec2(-1.0, 1.0), vec2(1.0, 1.0));
    vec2 p = corners[gl_VertexID];
    vec2 t = (p + 1.0) * 0.5;
    uv = vec2(mix(texRect.x, texRect.z, t.x), mix(texRect.y, texRect.w, t.y));
    vec2 fitted = p * fitScale;
    gl_Position = vec4((fitted.x + transform.z) * transform.x, fitted.y * transform.y, 0.0, 1.0);
}
)";

constexpr const char* fragmentSource = R"(#version 450 core
uniform sampler2D image;
in vec2 uv;
out vec4 color;
void main() { color = texture(image, uv); }
)";

}  // namespace

void GLBufferView::Mailbox::drawBuffer(const std::shared_ptr<gpu::ImageBuffer>& buffer) {
    std::lock_guard guard(mutex_);
    uint64_t timestamp = buffer ? buffer->contentTimestamp() : 0;
    if (onlyDrawNewStuff_ && hasReceived_ && buffer == lastReceived_ && timestamp == lastTimestamp_) return;
    hasReceived_ = true;
    lastReceived_ = buffer;  // held so its address cannot be reused by another buffer meanwhile
    lastTimestamp_ = timestamp;
    pending_ = buffer;
    hasPending_ = true;
    ++drawRequests_;
    // Under the lock, so the widget cannot be destroyed while the update is posted to it.
    if (target_) QMetaObject::invokeMethod(target_, "update", Qt::QueuedConnection);
}

void GLBufferView::Mailbox::setOnlyDrawNewStuff(bool onlyNew) {
    std::lock_guard guard(mutex_);
    onlyDrawNewStuff_ = onlyNew;
}

int GLBufferView::Mailbox::drawRequests() const {
    std::lock_guard guard(mutex_);
    return drawRequests_;
}

GLBufferView::GLBufferView(QWidget* parent) : QOpenGLWidget(parent) {
    std::lock_guard guard(mailbox_->mutex_);
    mailbox_->target_ = this;
}

GLBufferView::~GLBufferView() {
    {
        std::lock_guard guard(mailbox_->mutex_);
        mailbox_->target_ = nullptr;
    }
    makeCurrent();
    if (vertexArray_) glDeleteVertexArrays(1, &vertexArray_);
    program_ = gpu::Program();
    doneCurrent();
}

void GLBufferView::setScaleW(float scale) {
    scaleW_ = scale;
    update();
}

void GLBufferView::setScaleH(float scale) {
    scaleH_ = scale;
    update();
}

void GLBufferView::setTranslateX(float translate) {
    translateX_ = translate;
    update();
}

void GLBufferView::setBounds() { update(); }

void GLBufferView::initializeGL() {
    // The engine caches per-context objects by EGL context; a dying Qt context must drop them, or
    // a later context at the same address would find stale ones.
    if (auto* egl = context()->nativeInterface<QNativeInterface::QEGLContext>()) {
        void* handle = egl->nativeContext();
        QObject::connect(context(), &QOpenGLContext::aboutToBeDestroyed, context(),
                         [handle] { gpu::ContextObjects::contextDestroyed(handle); });
    }
    auto built = gpu::Program::build(vertexSource, fragmentSource);
    if (!built) {
        logf("[PREVIEW-DEBUG-GL] preview program failed: %s", built.error().c_str());
        return;
    }
    program_ = built.take();
    glGenVertexArrays(1, &vertexArray_);
}

void GLBufferView::paintGL() {
    {
        std::lock_guard guard(mailbox_->mutex_);
        if (mailbox_->hasPending_) {
            shown_ = std::move(mailbox_->pending_);
            mailbox_->pending_.reset();
            mailbox_->hasPending_ = false;
        }
    }
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    if (!shown_ || !program_.isValid() || shown_->width() <= 0 || shown_->height() <= 0) return;

    shown_->waitUntilReadable();
    const auto source = shown_->srcRect();
    const double texWidth = shown_->width(), texHeight = shown_->height();
    const double viewWidth = std::max(1.0, width() * devicePixelRatioF());
    const double viewHeight = std::max(1.0, height() * devicePixelRatioF());
    const double fit = std::min(viewWidth / source.width, viewHeight / source.height);

    float u0 = static_cast<float>(source.x / texWidth), u1 = static_cast<float>((source.x + source.width) / texWidth);
    float bottom = static_cast<float>(source.y / texHeight);
    float top = static_cast<float>((source.y + source.height) / texHeight);
    if (shown_->flipped()) std::swap(bottom, top);

    glViewport(0, 0, static_cast<GLsizei>(viewWidth), static_cast<GLsizei>(viewHeight));
    program_.use();
    program_.setUniform("fitScale", static_cast<float>(source.width * fit / viewWidth),
                        static_cast<float>(source.height * fit / viewHeight));
    program_.setUniform("transform", scaleW_, scaleH_, translateX_);
    program_.setUniform("texRect", u0, bottom, u1, top);
    program_.setUniform("image", 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, shown_->textureId());
    glBindVertexArray(vertexArray_);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glBindVertexArray(0);
    glBindTexture(GL_TEXTURE_2D, 0);
}

}  // namespace quillora
