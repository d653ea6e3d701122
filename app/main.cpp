#include <QApplication>
#include <cstdio>

#include "app/MainWindow.h"
#include "app/platform/QtFileChooser.h"
#include "app/platform/QtInputFeed.h"
#include "model/values/playlists/PlaylistUndo.h"
#include "platform/undo/UndoManager.h"
#include "render/isf/RenderPayloads.h"
#include "render/text/FreeTypeTextRasterizer.h"
#include "model/global/RenderMutex.h"
#include "platform/dispatch/SerialQueue.h"
#include "platform/log/ConsoleLogTap.h"
#include "render/loop/RenderManager.h"
#include "ui/platform/QtGLIntegration.h"

using namespace quillora;

int main(int argc, char** argv) {
    // Start-up failures are reported before the console tap takes over standard error, so they
    // reach the terminal even though the process ends at once.
    if (auto problem = QtGLIntegration::displayProblem()) {
        std::fprintf(stderr, "%s\n", problem->c_str());
        return 2;
    }
    QtGLIntegration::prepareBeforeApplication();
    QApplication application(argc, argv);
    QApplication::setApplicationName("Quillora");
    QApplication::setOrganizationDomain("quillora.com");

    if (auto problem = QtGLIntegration::connectEngine()) {
        std::fprintf(stderr, "%s\n", problem->c_str());
        return 3;
    }
    ConsoleLogTap::shared()->start();
    QtGLIntegration::installMainQueueExecutor();

    // The platform seams the model calls.
    QtInputFeed inputFeed(&application);
    FileChooser::setShared(std::make_shared<QtFileChooser>());
    FreeTypeTextRasterizer::install();
    // Shader slots read from files become live shader effects.
    registerRenderPayloads();
    auto undoManager = std::make_shared<UndoManager>();
    undoManager->setLevelsOfUndo(20);
    PlaylistUndo::setUndoManager(undoManager);

    auto renderManager = RenderManager::make();
    int result;
    {
        MainWindow window(renderManager);
        window.show();
        result = QApplication::exec();
    }
    renderManager->teardown();
    // Let posted subscription changes finish before the process ends.
    renderQueue().sync([] {});
    return result;
}
