#include "app/platform/QtFileChooser.h"

#include <QFileDialog>
#include <QMimeDatabase>
#include <QStringList>

namespace quillora {

std::vector<std::filesystem::path> QtFileChooser::runModal(const Request& request) {
    QFileDialog dialog;
    dialog.setWindowTitle(QString::fromStdString(request.message));
    if (request.canChooseDirectories && !request.canChooseFiles) {
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly);
    } else {
        dialog.setFileMode(request.allowsMultipleSelection ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    }

    // One filter that accepts every allowed kind: MIME families become their known extensions.
    QStringList patterns;
    QMimeDatabase mimes;
    for (const auto& type : request.allowedContentTypes) {
        QString name = QString::fromStdString(type);
        if (name.endsWith("/*")) {
            QString family = name.left(name.size() - 1);
            for (const QMimeType& mime : mimes.allMimeTypes())
                if (mime.name().startsWith(family)) patterns << mime.globPatterns();
        } else if (QMimeType mime = mimes.mimeTypeForName(name); mime.isValid()) {
            patterns << mime.globPatterns();
        }
    }
    for (const auto& extension : request.allowedFileExtensions) patterns << "*." + QString::fromStdString(extension);
    patterns.removeDuplicates();
    if (!patterns.isEmpty() && request.canChooseFiles) dialog.setNameFilter("Supported files (" + patterns.join(' ') + ")");

    std::vector<std::filesystem::path> chosen;
    if (dialog.exec() != QDialog::Accepted) return chosen;
    for (const QString& file : dialog.selectedFiles()) chosen.emplace_back(file.toStdString());
    return chosen;
}

}  // namespace quillora
