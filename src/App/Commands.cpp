#include "App/Commands.h"

#include "Import/ImageIntake.h"
#include "Model/ListStore.h"
#include "Model/PictureImport.h"
#include "Model/Preferences.h"
#include "Model/Storage.h"
#include "Model/StorageFiles.h"
#include "Support/Langue.h"

#include <QDir>

Commands::Commands(CommandHost host)
    : m_host(std::move(host))
{
}

QString Commands::emptyClipboardToast()
{
    return Langue::texte(QStringLiteral(
        "Le presse-papiers ne contient pas d'image… Sur un site, fais clic droit → « Copier l'image », puis ⌘V ici."));
}

QString Commands::freshSheetToast()
{
    return Langue::texte(QStringLiteral("Cette feuille est déjà toute neuve : découpe ton premier cadeau !"));
}

QString Commands::noBackupToast()
{
    return Langue::texte(QStringLiteral("Il n'y a encore aucune sauvegarde à restaurer."));
}

QString Commands::magicOnToast()
{
    return Langue::texte(
        QStringLiteral("🪄 Baguette magique activée ! Fais clic droit → « Copier l'image » sur n'importe quel site."));
}

void Commands::call(const std::function<void()> &f)
{
    if (f)
        f();
}

void Commands::showIfHidden()
{
    call(m_host.showSheetIfHidden);
}

void Commands::pasteImage()
{
    showIfHidden();
    const QMimeData *content = m_host.clipboard ? m_host.clipboard() : nullptr;
    if (!content || !m_host.pictures.importFrom(content, std::nullopt, {}))
        m_host.store.showToast(emptyClipboardToast());
}

void Commands::openImages()
{
    const QList<QUrl> files = m_host.chooseImages ? m_host.chooseImages() : QList<QUrl>();
    if (files.isEmpty())
        return;
    showIfHidden();
    m_host.pictures.importFiles(files, std::nullopt, {});
}

void Commands::share(std::optional<QRect> anchor)
{
    showIfHidden();
    if (m_host.share)
        m_host.share(anchor);
}

void Commands::shareList(bool fromStatusMenu)
{
    std::optional<QRect> anchor;
    if (fromStatusMenu && m_host.statusItemRect)
        anchor = m_host.statusItemRect();
    share(anchor);
}

void Commands::newList()
{
    showIfHidden();
    const WishList &list = m_host.store.list();
    if (list.items.empty() && list.stickers.empty()) {
        m_host.store.showToast(freshSheetToast());
        return;
    }
    m_host.store.createList();
}

void Commands::savePNG()
{
    showIfHidden();
    call(m_host.savePNG);
}

void Commands::savePDF()
{
    showIfHidden();
    call(m_host.savePDF);
}

void Commands::copyListImage()
{
    showIfHidden();
    call(m_host.copyImage);
}

void Commands::printList()
{
    showIfHidden();
    call(m_host.printList);
}

void Commands::restoreBackup()
{
    if (!m_host.chooseBackupDay)
        return;
    const QString backups = StorageFiles::pathIn(m_host.storage.localFolder(), QStringLiteral("Sauvegardes"));
    // Day folders only: a backup still being written is hidden.
    if (QDir(backups).entryList(QDir::Dirs | QDir::NoDotAndDotDot).isEmpty()) {
        showIfHidden();
        m_host.store.showToast(noBackupToast());
        return;
    }
    const std::optional<QString> day = m_host.chooseBackupDay(backups);
    if (!day || day->isEmpty())
        return;
    showIfHidden();
    m_host.store.restoreBackup(*day);
}

void Commands::toggleICloud()
{
    showIfHidden();
    m_host.store.setICloudSync(!m_host.storage.isInICloud());
    if (m_host.setToggle)
        m_host.setToggle(QStringLiteral("icloud"), m_host.storage.isInICloud());
}

void Commands::toggleSnow()
{
    m_host.preferences.setSnow(!m_host.preferences.snow());
}

void Commands::toggleSounds()
{
    m_host.preferences.setSounds(!m_host.preferences.sounds());
}

void Commands::togglePinned()
{
    m_host.preferences.setPinned(!m_host.preferences.pinned());
}

void Commands::toggleMagic()
{
    const bool on = !m_host.preferences.magicClipboard();
    m_host.preferences.setMagicClipboard(on);
    if (!on)
        return;
    showIfHidden();
    m_host.store.showToast(magicOnToast());
}

void Commands::showTutorial()
{
    call(m_host.showSheet);
    call(m_host.showTutorial);
}

void Commands::showAbout()
{
    call(m_host.showAbout);
}

void Commands::checkForUpdates()
{
    call(m_host.checkForUpdates);
}
