#include "ui/preview/PreviewView.h"

#include <QEvent>
#include <QWindow>

#include "render/preview/ISFViewController.h"
#include "ui/preview/GLPreviewSurface.h"

namespace quillora {

PreviewView::PreviewView(std::shared_ptr<ISFViewController> controller, QWidget* parent)
    : QWidget(parent), controller_(std::move(controller)) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    controller_->surfaceFactory = [](bool wantsEDR) -> std::shared_ptr<PreviewSurface> {
        if (wantsEDR) return nullptr;  // no extended-dynamic-range surface on this platform
        return std::make_shared<GLPreviewSurface>();
    };
    controller_->embedSurface = [this](const std::shared_ptr<PreviewSurface>& installed,
                                       const std::shared_ptr<PreviewSurface>& previous) {
        if (previous && surfaceWidget_) {
            surfaceWidget_->hide();
            surfaceWidget_->deleteLater();
            surfaceWidget_ = nullptr;
        }
        if (auto* gl = dynamic_cast<GLPreviewSurface*>(installed.get())) {
            surfaceWidget_ = gl->view();
            surfaceWidget_->setParent(this);
            surfaceWidget_->lower();  // below every other subview
            placeSurface();
            surfaceWidget_->show();
        }
    };
}

PreviewView::~PreviewView() {
    if (appeared_) controller_->viewWillDisappear();
    if (watchedWindow_) watchedWindow_->removeEventFilter(this);
    controller_->embedSurface = nullptr;
}

void PreviewView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!controller_->isViewLoaded()) controller_->viewDidLoad(false);
    watchWindow();
    updateVisibility();
    appeared_ = true;
    controller_->viewDidAppear();
}

void PreviewView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    if (!appeared_) return;
    appeared_ = false;
    controller_->viewWillDisappear();
}

void PreviewView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeSurface();
}

void PreviewView::placeSurface() {
    if (!surfaceWidget_) return;
    int outset = static_cast<int>(controller_->offset);
    surfaceWidget_->setGeometry(rect().adjusted(-outset, -outset, outset, outset));
    if (const auto& surface = controller_->previewSurface()) surface->layoutSurface();
}

void PreviewView::watchWindow() {
    QWindow* window = this->window()->windowHandle();
    if (!window || window == watchedWindow_) return;
    if (watchedWindow_) watchedWindow_->removeEventFilter(this);
    watchedWindow_ = window;
    window->installEventFilter(this);
}

bool PreviewView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == watchedWindow_ && (event->type() == QEvent::Expose || event->type() == QEvent::WindowStateChange ||
                                      event->type() == QEvent::Hide || event->type() == QEvent::Show)) {
        updateVisibility();
    }
    return QWidget::eventFilter(watched, event);
}

void PreviewView::updateVisibility() {
    QWindow* window = this->window()->windowHandle();
    if (!window) return;
    bool miniaturized = window->windowStates().testFlag(Qt::WindowMinimized);
    // An unexposed window is hidden or fully covered: nothing it shows can be seen.
    bool occluded = !miniaturized && window->isVisible() && !window->isExposed();
    controller_->updateWindowVisibility(miniaturized, occluded);
}

}  // namespace quillora
