#pragma once

#include <QMainWindow>
#include <memory>

namespace quillora {

class ISFViewController;
class PreviewView;
class RenderManager;
class StandbyPatternRenderer;

// The project window. For now it hosts the editor preview of what the render loop publishes.
class MainWindow : public QMainWindow {
public:
    explicit MainWindow(std::shared_ptr<RenderManager> renderManager);
    ~MainWindow() override;

private:
    std::shared_ptr<RenderManager> renderManager_;
    std::shared_ptr<StandbyPatternRenderer> standby_;
    std::shared_ptr<ISFViewController> previewController_;
    PreviewView* preview_;
};

}  // namespace quillora
