/*
 * Carries out the commands by calling the host, which owns everything they touch. Most bring the
 * sheet out first, so that a toast, a panel or a new picture appears on a visible window, and then
 * hand the work to the pictures, the keeper or the host's exporter. No state is kept here but the
 * reference to the host: each command asks again for the list, the folders or the preference it
 * decides on.
 */
#include "App/Commands.h"

#include "Import/ImageIntake.h"
#include "Model/ListKeeper.h"
#include "Model/ListStore.h"
#include "Model/PictureImport.h"
#include "Model/Preferences.h"
#include "Model/Storage.h"
#include "Model/StorageFiles.h"
#include "Support/Langue.h"

#include <QDir>

// Keeps only a reference: the host must outlive the commands.
Commands::Commands(CommandHost &host)
    : m_host(host)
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

QString Commands::magicOffToast()
{
    return Langue::texte(QStringLiteral("Baguette magique rangée."));
}

void Commands::pasteImage()
{
    m_host.showSheetIfHidden();
    const QMimeData *content = m_host.clipboard();
    // A null clipboard and one the import refuses end in the same toast. The null test comes
    // first, so importFrom() is not given a null pointer.
    if (!content || !m_host.pictures().importFrom(content, std::nullopt, {}))
        m_host.store().showToast(emptyClipboardToast());
}

void Commands::openImages()
{
    // Comes before the panel opens, so it happens even if the user then cancels.
    m_host.pictures().expectPicture();
    const QList<QUrl> files = m_host.chooseImages();
    if (files.isEmpty())
        return;
    m_host.showSheetIfHidden();
    m_host.pictures().importFiles(files, std::nullopt, {});
}

void Commands::share(std::optional<QRect> anchor)
{
    m_host.showSheetIfHidden();
    m_host.share(anchor);
}

// Only the status menu can give an anchor. A rectangle with no width or height counts as none: 24
// by 24 is returned, 0 by 0 gives nullopt.
std::optional<QRect> Commands::shareAnchor(ShareFrom from)
{
    if (from != ShareFrom::statusMenu)
        return std::nullopt;
    const std::optional<QRect> item = m_host.statusItemAnchor();
    if (!item || !item->isValid() || item->isEmpty())
        return std::nullopt;
    return item;
}

void Commands::shareList(ShareFrom from)
{
    share(shareAnchor(from));
}

void Commands::newList()
{
    m_host.showSheetIfHidden();
    const WishList &list = m_host.store().list();
    // Both must be empty: a sheet with a single sticker and no item still gets a new list.
    if (list.items.empty() && list.stickers.empty()) {
        m_host.store().showToast(freshSheetToast());
        return;
    }
    m_host.keeper().createList();
}

void Commands::savePNG()
{
    m_host.showSheetIfHidden();
    m_host.savePNG();
}

void Commands::savePDF()
{
    m_host.showSheetIfHidden();
    m_host.savePDF();
}

void Commands::copyListImage()
{
    m_host.showSheetIfHidden();
    m_host.copyImage();
}

void Commands::printList()
{
    m_host.showSheetIfHidden();
    m_host.printList();
}

// The sheet is brought out only for the toast or once a day is chosen, so a cancelled panel leaves
// a hidden sheet hidden.
void Commands::restoreBackup()
{
    const QString backups = StorageFiles::pathIn(m_host.storage().folders().local(), QStringLiteral("Sauvegardes"));
    // Day folders only: a backup still being written is hidden.
    if (QDir(backups).entryList(QDir::Dirs | QDir::NoDotAndDotDot).isEmpty()) {
        m_host.showSheetIfHidden();
        m_host.store().showToast(noBackupToast());
        return;
    }
    const std::optional<QString> day = m_host.chooseBackupDay(backups);
    if (!day || day->isEmpty())
        return;
    m_host.showSheetIfHidden();
    m_host.keeper().restoreBackup(*day);
}

bool Commands::toggleICloud()
{
    m_host.showSheetIfHidden();
    // The wanted state is the opposite of the current one, read at the call. Two quick calls on a
    // local list therefore both ask for the cloud if the first switch has not ended, and don't
    // cancel out.
    m_host.keeper().setICloudSync(!m_host.storage().folders().isInCloud());
    return m_host.storage().folders().isInCloud();
}

void Commands::wandSwitched(bool on, WandSwitch from)
{
    if (on) {
        m_host.showSheetIfHidden();
        m_host.store().showToast(magicOnToast());
    } else if (from == WandSwitch::toolbar) {
        m_host.store().showToast(magicOffToast());
    }
}

void Commands::flipWand(WandSwitch from)
{
    Preferences &prefs = m_host.preferences();
    prefs.setMagicClipboard(!prefs.magicClipboard());
    // Reads the preference back, so the toast follows the value now held. Turning off from the
    // menu says nothing.
    wandSwitched(prefs.magicClipboard(), from);
}

void Commands::showTutorial()
{
    // showSheet(), not showSheetIfHidden(): the tutorial needs the sheet in front even when it is
    // already shown behind other windows.
    m_host.showSheet();
    m_host.showTutorial();
}

void Commands::showAbout()
{
    m_host.showAbout();
}

void Commands::checkForUpdates()
{
    m_host.checkForUpdates();
}

void Commands::hideSheet()
{
    m_host.hideSheet();
}

void Commands::toggleSheet()
{
    m_host.toggleSheet();
}

void Commands::quit()
{
    m_host.quit();
}
