// What the commands work on: the application's side of CommandHost.
#include "App/AppDelegate.h"
#include "App/Application.h"
#include "App/PictureChooser.h"
#include "App/Services.h"
#include "App/StatusItem.h"
#include "App/Updater.h"
#include "Export/Exporter.h"
#include "Support/Langue.h"
#include "Views/Tutorial/Tutorial.h"

#include "BundleInfo.h"

#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QMessageBox>

Storage &Application::storage()
{
    return m_services.storage();
}

Preferences &Application::preferences()
{
    return m_services.preferences();
}

// A sheet that is being hidden is shown again too, so that a command's result does not land on a
// window about to go. One that is shown and staying is not touched.
void Application::showSheetIfHidden()
{
    if (!m_delegate->sheetShown() || m_delegate->isHiding())
        m_delegate->showSheet();
}

void Application::showSheet()
{
    m_delegate->showSheet();
}

void Application::hideSheet()
{
    m_delegate->putAway();
}

void Application::toggleSheet()
{
    m_delegate->toggleSheet();
}

QList<QUrl> Application::chooseImages()
{
    return PictureChooser::ask(m_window, m_services.settings());
}

// Blocks until the dialog is answered; nullopt covers both a cancelled dialog and an empty
// selection.
std::optional<QString> Application::chooseBackupDay(const QString &startFolder)
{
    QFileDialog dialog(m_window, Langue::texte(QStringLiteral("Choisis le jour à restaurer :")), startFolder);
    dialog.setFileMode(QFileDialog::Directory);
    // Without this, files would be listed beside the day folders.
    dialog.setOption(QFileDialog::ShowDirsOnly);
    dialog.setLabelText(QFileDialog::Accept, Langue::texte(QStringLiteral("Restaurer")));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().first();
}

// The clipboard keeps ownership, and the pointer may go stale as soon as its content changes: use
// it at once, and neither keep nor delete it.
const QMimeData *Application::clipboard()
{
    return QGuiApplication::clipboard()->mimeData();
}

// Like the three operations after it, goes through exporter(), so the first one used builds the
// exporter.
void Application::savePNG()
{
    exporter().savePNG();
}

void Application::savePDF()
{
    exporter().savePDF();
}

void Application::copyImage()
{
    exporter().copyImage();
}

void Application::printList()
{
    exporter().printList();
}

void Application::share(std::optional<QRect> anchor)
{
    exporter().share(anchor, m_window);
}

// nullopt when there is no status item. The rectangle is passed on unchecked;
// Commands::shareAnchor() drops an empty one.
std::optional<QRect> Application::statusItemAnchor()
{
    if (const StatusItem *item = m_delegate->statusItem())
        return item->anchor();
    return std::nullopt;
}

// m_tutorial must be set before the commands can run.
void Application::showTutorial()
{
    m_tutorial->show();
}

void Application::showAbout()
{
    const QString name = QString::fromUtf8(BundleInfo::name);
    const QString credits = Langue::texte(
        QStringLiteral("Découpe, colle et envoie ta liste au Père Noël, comme quand on était petits. ✂️🎄"));
    QMessageBox box(m_window);
    // Filled in after translation, so the translated text decides where the name stands.
    box.setWindowTitle(Langue::texte(QStringLiteral("À propos de %@")).replace(QStringLiteral("%@"), name));
    box.setTextFormat(Qt::PlainText);
    box.setText(name + QStringLiteral(" ") + QString::fromUtf8(BundleInfo::version));
    box.setInformativeText(credits);
    box.setIconPixmap(QApplication::windowIcon().pixmap(64, 64));
    box.exec();
}

void Application::checkForUpdates()
{
    m_updater->checkNow();
}

void Application::quit()
{
    // exit, not quit: quit asks the windows to close, and the sheet window only hides.
    QCoreApplication::exit(0);
}
