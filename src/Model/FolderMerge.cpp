/*
 * Brings the lists and pictures of a folder just left into the working folder, which folders_ must
 * already point to. carryAll and carryOpenList copy pictures first, then pass each list's bytes to
 * carryList, which skips, copies or merges it and writes through files_. When that ends as done,
 * recordShared keeps the left folder's bytes as the base of the next three-way merge. Only failed
 * lists are counted, and CloudSync undoes the switch when there is one.
 */
#include "Model/FolderMerge.h"

#include "Model/ListCoding.h"
#include "Model/StorageFolders.h"

using namespace StorageFiles;

namespace {

// In the local folder: the version of each list the two folders last shared.
const QString sharedName = QStringLiteral(".versions-communes");

} // namespace

FolderMerge::FolderMerge(StorageFolders &folders, ListFiles &files) : folders_(folders), files_(files) {}

// The entries of a folder left; none, journaled, when it is there but is not a real folder (a link).
std::optional<std::vector<FileSystem::Entry>> FolderMerge::entriesOf(const QString &folder) const
{
    QString error;
    QStringList unnamable;
    auto entries = FileSystem::list(folder, true, &error, &unnamable);
    folders_.noteUnnamable(unnamable);
    if (!entries && FileSystem::exists(folder))
        folders_.note(QStringLiteral("dossier non copié : ") + error);
    return entries;
}

int FolderMerge::carryAll(const QString &left)
{
    // The pictures first: a list never lands before the pictures it uses.
    QSet<QString> pictures;
    for (const FileSystem::Entry &entry :
         entriesOf(pathIn(left, imagesName)).value_or(std::vector<FileSystem::Entry>{}))
        pictures.insert(entry.name);
    copyPictures(pictures, pathIn(left, imagesName), folders_.images(),
                 [this](const QString &line) { folders_.note(line); });

    const QString lists = pathIn(left, listsName);
    const auto entries = entriesOf(lists);
    // No lists folder means nothing to carry. One that is there but cannot be listed counts as one
    // failure, so that the switch is undone instead of seeming to have left no lists.
    if (!entries)
        return FileSystem::exists(lists) ? 1 : 0;
    QString error;
    QSet<QUuid> held;
    int failed = 0;
    for (const FileSystem::Entry &entry : *entries) {
        const std::optional<QString> base = jsonBaseName(entry.name);
        const std::optional<QUuid> id = base ? listIdFromName(*base) : std::nullopt;
        if (entry.kind != FileSystem::Kind::regular || !base)
            continue;
        // A failed copy here is journaled but not counted, so it does not undo the switch.
        if (!id) { // a conflict copy or another file: copied where the working folder lacks it
            const QString target = pathIn(folders_.lists(), entry.name);
            if (!FileSystem::exists(target) &&
                !FileSystem::copyRegular(pathIn(lists, entry.name), target, &error))
                folders_.note(QStringLiteral("copie impossible : ") + entry.name + QStringLiteral(" (") +
                              error + QLatin1Char(')'));
            continue;
        }
        // Noted before the read, so that a list that cannot be read now keeps its shared version.
        held.insert(*id);
        const std::optional<QByteArray> bytes =
            FileSystem::readRegular(pathIn(lists, entry.name), &error, ListCoding::Limits::fileBytes);
        if (!bytes) {
            folders_.note(QStringLiteral("liste non copiée : ") + entry.name + QStringLiteral(" (") + error +
                          QLatin1Char(')'));
            ++failed;
            continue;
        }
        // A file without a date counts as the oldest, which puts the other side's texts first in a
        // union.
        const Carried carried = carryList(*id, *bytes, entry.modified.value_or(FileSystem::distantPast));
        // A damaged list is neither recorded nor counted: it would otherwise block each switch.
        if (carried == Carried::done)
            recordShared(*id, *bytes);
        failed += carried == Carried::failed;
    }
    // Reached only when the folder could be listed; an unreadable folder would look empty and lose
    // every shared version.
    forgetSharedBut(held);
    return failed;
}

void FolderMerge::carryOpenList(const QString &left, const QUuid &id)
{
    // A list the working folder already has is left alone, not merged: this path only fills a gap.
    if (FileSystem::exists(folders_.listPath(id)))
        return;
    const QString source = pathIn(pathIn(left, listsName), ListCoding::uuidText(id) + jsonSuffix);
    FileSystem::Entry read;
    const std::optional<QByteArray> bytes =
        FileSystem::readRegular(source, nullptr, ListCoding::Limits::fileBytes, &read);
    // Decoded before anything is copied, since the list itself names the pictures that must land
    // first.
    const std::optional<WishList> list = bytes ? decodeList(*bytes, id) : std::nullopt;
    if (!list)
        return;
    copyPictures(picturesOf(*list), pathIn(left, imagesName), folders_.images(),
                 [this](const QString &line) { folders_.note(line); });
    if (carryList(id, *bytes, read.modified.value_or(FileSystem::distantPast)) == Carried::done)
        recordShared(id, *bytes);
}

// The list left (mine: this machine's edits win where both changed) merged into the one there.
FolderMerge::Carried FolderMerge::carryList(const QUuid &id, const QByteArray &bytes, const ListFiles::FileTime &date)
{
    const auto written = [](const ListFiles::Outcome &outcome) {
        return outcome.kind == ListFiles::Outcome::Kind::failed ? Carried::failed : Carried::done;
    };
    FileSystem::Entry there;
    const std::optional<QByteArray> current =
        FileSystem::readRegular(folders_.listPath(id), nullptr, ListCoding::Limits::fileBytes, &there);
    // A missing file gives an empty optional, which equals no bytes, so that case goes on to the
    // copy below.
    if (current == bytes)
        return Carried::done; // the same file on both sides
    std::optional<WishList> leaving = decodeList(bytes, id);
    if (!leaving) { // a damaged list stays where it is
        folders_.note(QStringLiteral("liste illisible non copiée : ") + ListCoding::uuidText(id));
        return Carried::damaged;
    }
    // The id from the file name prevails over the one the content gives.
    leaving->id = id;
    const std::optional<WishList> entering = current ? decodeList(*current, id) : std::nullopt;
    if (!entering) // none there (copied with its date), or a damaged one (set aside by the writer, written
                   // over)
        return written(files_.writeIncoming(id, ListFiles::Incoming{*leaving, std::nullopt}, date));
    WishList to;
    if (const std::optional<WishList> common = shared(id)) {
        // When the working folder's list is still the shared version, only the left side changed
        // and is taken whole. Example: local holds A, the cloud copy went from A to B; on leaving,
        // common and entering are both A, so B is written. Had local become C, A would be the base
        // for merging B and C.
        to = *entering == *common ? *leaving : WishList::merged(*common, *leaving, *entering);
    } else {
        // Without a base, the newer file goes first: left at 10:05 against 10:00 there gives
        // union_(leaving, entering). On equal dates the working folder's list goes first.
        const bool leavingNewer = date > there.modified.value_or(FileSystem::distantPast);
        to = leavingNewer ? WishList::union_(*leaving, *entering) : WishList::union_(*entering, *leaving);
    }
    to.id = id;
    if (to == *entering)
        return Carried::done;
    // The old date is kept only when the result is exactly the list left; a merged one is new
    // content and passes no date.
    const std::optional<ListFiles::FileTime> keep = to == *leaving ? std::optional(date) : std::nullopt;
    return written(files_.writeIncoming(id, ListFiles::Incoming{to, *entering}, keep));
}

QString FolderMerge::sharedFolder() const
{
    return folders_.localPath(sharedName);
}

std::optional<WishList> FolderMerge::shared(const QUuid &id) const
{
    // Nothing readable here means no base, and carryList falls back to the union.
    return readListFile(pathIn(sharedFolder(), ListCoding::uuidText(id) + jsonSuffix), id);
}

// Written only when it changed: switching back and forth writes nothing.
void FolderMerge::recordShared(const QUuid &id, const QByteArray &bytes) const
{
    const QString path = pathIn(sharedFolder(), ListCoding::uuidText(id) + jsonSuffix);
    if (FileSystem::readRegular(path, nullptr, ListCoding::Limits::fileBytes) == bytes)
        return;
    // A failure below is only journaled: the list itself has already been carried.
    QString error;
    if (!FileSystem::makeFolders(sharedFolder(), &error) || !FileSystem::writeAtomically(path, bytes, &error))
        folders_.note(QStringLiteral("version commune non retenue : ") + error);
}

void FolderMerge::forgetSharedBut(const QSet<QUuid> &kept) const
{
    // A shared folder not made yet lists as nothing, and the loop does not run.
    for (const FileSystem::Entry &entry :
         FileSystem::list(sharedFolder()).value_or(std::vector<FileSystem::Entry>{})) {
        const std::optional<QString> base = jsonBaseName(entry.name);
        const std::optional<QUuid> id = base ? listIdFromName(*base) : std::nullopt;
        // Files whose name gives no list id are left in place.
        if (id && !kept.contains(*id) && !FileSystem::remove(pathIn(sharedFolder(), entry.name)))
            folders_.note(QStringLiteral("version commune impossible à enlever : ") + entry.name);
    }
}
