#include "app/MainWindow.h"

#include "render/kit/ISFRenderKit.h"
#include "render/loop/RenderManager.h"
#include "render/preview/ISFViewController.h"
#include "render/preview/StandbyPatternRenderer.h"
#include "ui/preview/PreviewView.h"

namespace quillora {

namespace {
// Kept for the life of the window, as a project keeps its kit.
std::shared_ptr<ISFRenderKit> windowRenderKit() {
    static auto kit = std::make_shared<ISFRenderKit>();
    return kit;
}
}  // namespace

MainWindow::MainWindow(std::shared_ptr<RenderManager> renderManager)
    : renderManager_(std::move(renderManager)),
      standby_(std::make_shared<StandbyPatternRenderer>(1280, 720)),
      previewController_(ISFViewController::make()) {
    setWindowTitle("Quillora");
    setObjectName("main");
    resize(1280, 760);

    previewController_->manager = renderManager_;
    previewController_->renderKit = windowRenderKit();
    previewController_->renderer = standby_;
    previewController_->isMain = true;
    preview_ = new PreviewView(previewController_, this);
    setCentralWidget(preview_);

    renderManager_->addConsumer(standby_);
}

MainWindow::~MainWindow() {
    renderManager_->removeConsumer(standby_);
}

}  // namespace quillora
