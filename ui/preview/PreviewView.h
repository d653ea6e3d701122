#pragma once

#include <QWidget>
#include <memory>

namespace quillora {

class ISFViewController;

// The on-screen view of a preview controller: it installs the controller's surfaces, subscribes it
// to the render loop while shown, and tells it when its window is minimised or hidden.
class PreviewView : public QWidget {
public:
    // The host configures the controller (manager, renderers, isMain, offset) before showing.
    explicit PreviewView(std::shared_ptr<ISFViewController> controller, QWidget* parent = nullptr);
    ~PreviewView() override;

    const std::shared_ptr<ISFViewController>& controller() const { return controller_; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void placeSurface();
    void watchWindow();
    void updateVisibility();

    std::shared_ptr<ISFViewController> controller_;
    QWidget* surfaceWidget_ = nullptr;
    QObject* watchedWindow_ = nullptr;
    bool appeared_ = false;
};

}  // namespace quillora
