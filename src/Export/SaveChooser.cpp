#include "Export/SaveChooser.h"

#include "Support/Langue.h"

#include <QFileDialog>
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
    dialog.setDirectory(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    dialog.selectFile(proposedName);
    dialog.setLabelText(QFileDialog::Accept, Langue::texte(QStringLiteral("Enregistrer")));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
}
