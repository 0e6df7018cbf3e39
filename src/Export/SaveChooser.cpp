#include "Export/SaveChooser.h"

#include "Support/Langue.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>

DialogSaveChooser::DialogSaveChooser(std::function<QWidget *()> window)
    : window_(std::move(window))
{
}

std::optional<QString> DialogSaveChooser::ask(const QString &proposedName, const QString &extension)
{
    QWidget *window = window_ ? window_() : nullptr;
    if (window) {
        window->raise();
        window->activateWindow();
    }
    QFileDialog dialog(window, Langue::texte(QStringLiteral("Où veux-tu ranger ta liste ?")));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(extension);
    dialog.setNameFilter(extension.toUpper() + QStringLiteral(" (*.") + extension + QLatin1Char(')'));
    dialog.setDirectory(startFolder());
    dialog.selectFile(proposedName);
    dialog.setLabelText(QFileDialog::Accept, Langue::texte(QStringLiteral("Enregistrer")));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    const QString chosen = dialog.selectedFiles().constFirst();
    lastFolder_ = QFileInfo(chosen).absolutePath();
    return chosen;
}

QString DialogSaveChooser::startFolder() const
{
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    for (const QString &folder : {lastFolder_, pictures})
        if (!folder.isEmpty() && QFileInfo(folder).isDir())
            return folder;
    return QDir::homePath();
}
