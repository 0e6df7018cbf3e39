#include "Export/SaveChooser.h"

#include "Support/Langue.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QStyle>
#include <QTimer>

namespace {

// The style's folder and file icons, and a file's type from its name: the dialog's folder shows
// without a look inside each file or a search through the icon themes for each.
class NamedFiles final : public QFileIconProvider {
public:
    QIcon icon(IconType type) const override { return QFileIconProvider::icon(type); }
    QIcon icon(const QFileInfo &info) const override
    {
        if (folder_.isNull()) {
            folder_ = QApplication::style()->standardIcon(QStyle::SP_DirIcon);
            file_ = QApplication::style()->standardIcon(QStyle::SP_FileIcon);
        }
        return info.isDir() ? folder_ : file_;
    }
    QString type(const QFileInfo &info) const override
    {
        if (!info.isFile())
            return QFileIconProvider::type(info);
        const QMimeType mime = names_.mimeTypeForFile(info, QMimeDatabase::MatchExtension);
        return mime.comment().isEmpty() ? mime.name() : mime.comment();
    }

private:
    mutable QIcon folder_;
    mutable QIcon file_;
    QMimeDatabase names_;
};

} // namespace

DialogSaveChooser::DialogSaveChooser(std::function<QWidget *()> window)
    : window_(std::move(window)), icons_(std::make_unique<NamedFiles>())
{
}

DialogSaveChooser::~DialogSaveChooser()
{
    delete dialog_.data(); // before its icons
}

QFileDialog &DialogSaveChooser::dialogOver(QWidget *window)
{
    if (dialog_ && dialog_->parentWidget() != window)
        delete dialog_.data();
    if (!dialog_) {
        dialog_ = new QFileDialog(window);
        dialog_->setOption(QFileDialog::DontUseNativeDialog);
        dialog_->setIconProvider(icons_.get());
        dialog_->setAcceptMode(QFileDialog::AcceptSave);
        dialog_->setFileMode(QFileDialog::AnyFile);
    }
    return *dialog_;
}

std::optional<QString> DialogSaveChooser::ask(const QString &proposedName, const QString &extension)
{
    if (asking_)
        return std::nullopt; // one dialog at a time
    asking_ = true;
    const auto done = qScopeGuard([this] { asking_ = false; });
    QWidget *window = window_ ? window_() : nullptr;
    if (window) {
        window->raise();
        window->activateWindow();
    }
    const bool made = !dialog_ || dialog_->parentWidget() != window;
    QFileDialog &dialog = dialogOver(window);
    dialog.setWindowTitle(Langue::texte(QStringLiteral("Où veux-tu ranger ta liste ?")));
    dialog.setDefaultSuffix(extension);
    dialog.setNameFilter(extension.toUpper() + QStringLiteral(" (*.") + extension + QLatin1Char(')'));
    dialog.setDirectory(startFolder());
    dialog.selectFile(proposedName);
    dialog.setLabelText(QFileDialog::Accept, Langue::texte(QStringLiteral("Enregistrer")));
    if (made) {
        // Made just now: the GUI thread turns once before it shows, so that making it and showing it each
        // take a frame, not both the same one.
        QEventLoop turn;
        QTimer::singleShot(0, &turn, &QEventLoop::quit);
        turn.exec();
        if (!dialog_)
            return std::nullopt; // its window went meanwhile
    }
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
