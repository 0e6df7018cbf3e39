/*
 * Runs Qt's file dialog for choosing pictures and remembers the folder used. ask() builds the
 * filters from the types the decoder can read, opens in startFolder(), and stores the new folder
 * only after the choice is accepted.
 */
#include "App/PictureChooser.h"

#include "Import/PictureDecoder.h"
#include "Support/Langue.h"

#include <QCollator>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QMimeDatabase>
#include <QSettings>
#include <QScreen>
#include <QStandardPaths>
#include <QTreeView>

#include <algorithm>

namespace PictureChooser {

namespace {

// Written by ask() and read back by startFolder(); changing it forgets the saved folder.
const QString folderKey = QStringLiteral("dossierDesImages");
// Room for the names beside the details, where the screen has it.
const QSize roomy(820, 520);

// Qt's dialog gives its columns fixed widths, narrower than a type or a date in many languages:
// the details take the width of what they show, the names the rest, in a dialog wide enough for
// both.
void fitColumns(QFileDialog &dialog)
{
    // "treeView" is the name Qt's own dialog gives its detail list. If it is not found, the
    // columns keep their defaults and only the size is set.
    if (auto *details = dialog.findChild<QTreeView *>(QStringLiteral("treeView"))) {
        QHeaderView *header = details->header();
        header->setStretchLastSection(false);
        header->setSectionResizeMode(QHeaderView::ResizeToContents);
        // Must follow the call for all columns, which would otherwise set the name column back to
        // its contents' width.
        header->setSectionResizeMode(0, QHeaderView::Stretch);
    }
    // At least 820 by 520, then cut to the screen: with a smaller size hint, an 800 by 480 screen
    // gives 800 by 480.
    QSize size = dialog.sizeHint().expandedTo(roomy);
    if (const QScreen *screen = dialog.screen())
        size = size.boundedTo(screen->availableSize());
    dialog.resize(size);
}

} // namespace

QStringList nameFilters()
{
    const QMimeDatabase types;
    QStringList patterns;
    QStringList perType;
    QStringList seen;
    for (const QString &name : PictureDecoder::readableTypes()) {
        const QMimeType type = types.mimeTypeForName(name);
        // Aliases resolve to one type, so duplicates are checked by the resolved name. A type
        // without patterns would give a filter that matches no file.
        if (!type.isValid() || type.globPatterns().isEmpty() || seen.contains(type.name()))
            continue;
        seen << type.name();
        patterns << type.globPatterns();
        perType << type.filterString();
    }
    // Different types can share a pattern.
    patterns.removeDuplicates();
    patterns.sort();
    // Compares by the locale's rules, so accented names sort where a reader expects them.
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::sort(perType.begin(), perType.end(),
              [&collator](const QString &a, const QString &b) { return collator.compare(a, b) < 0; });
    // Qt takes the patterns from the parentheses, separated by spaces, as in "Images (*.gif
    // *.png)".
    const QString all = Langue::texte(QStringLiteral("Toutes les images")) + QStringLiteral(" (") +
                        patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
    return QStringList{all} + perType;
}

QString startFolder(const QSettings &settings)
{
    const QString last = settings.value(folderKey).toString();
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    // The first one that still exists wins; a remembered folder since deleted falls through to the
    // pictures folder.
    for (const QString &folder : {last, pictures})
        if (!folder.isEmpty() && QFileInfo(folder).isDir())
            return folder;
    return QDir::homePath();
}

QList<QUrl> ask(QWidget *parent, QSettings &settings)
{
    QFileDialog dialog(parent, Langue::texte(QStringLiteral("Choisis les images de cadeaux à découper")));
    // fitColumns() depends on this, since a native dialog has no Qt child widgets to adjust.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    const QStringList filters = nameFilters();
    dialog.setNameFilters(filters);
    // The list is never empty, because the entry for all pictures is always put first.
    dialog.selectNameFilter(filters.constFirst());
    dialog.setDirectory(startFolder(settings));
    dialog.setLabelText(QFileDialog::Accept, Langue::texte(QStringLiteral("Découper !")));
    fitColumns(dialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    settings.setValue(folderKey, QFileInfo(dialog.selectedFiles().constFirst()).absolutePath());
    return dialog.selectedUrls();
}

} // namespace PictureChooser
