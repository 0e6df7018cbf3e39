// ListFiles: what a list file may hold. A list to write is held to the reader's limits (its over-long
// texts cut, its outlines thinned), what one of its suites holds is left to that suite, and what it
// cannot hold then goes into its suites (ListCoding::split), written before it. A piece is in one file
// only, whatever moment the process ends at: the suites have fixed ids, so that a split run again
// writes into the same files, and each write of a list leaves out what its suites hold. A marker kept in
// the local folder until the list itself is written has the next launch write it again
// (finishSplits()), should the process end between the two.
#include "Model/ListCoding.h"
#include "Model/ListFiles.h"
#include "Model/StorageFolders.h"

#include <QSet>
#include <algorithm>
#include <cerrno>

using namespace StorageFiles;

namespace {

const QString markersName = QStringLiteral(".suites-en-cours");

template <typename Piece>
void leaveOut(std::vector<Piece> &pieces, const QSet<QUuid> &ids)
{
    std::erase_if(pieces, [&](const Piece &piece) { return ids.contains(piece.id); });
}

} // namespace

std::vector<std::optional<WishList>> ListFiles::suitesOf(const QUuid &id) const
{
    std::vector<std::optional<WishList>> held;
    for (int number = 1; number <= ListCoding::mostSuites; ++number) {
        const QString path = folders_.listPath(ListCoding::suiteId(id, number));
        held.push_back(FileSystem::kind(path) == FileSystem::Kind::regular
                           ? readListFile(path, ListCoding::suiteId(id, number))
                           : std::nullopt);
    }
    while (!held.empty() && !held.back())
        held.pop_back();
    return held;
}

QString ListFiles::markerPath(const QUuid &id) const
{
    return pathIn(folders_.localPath(markersName), ListCoding::uuidText(id));
}

int ListFiles::fitToLimits(Merge &merge)
{
    bool cut = false;
    WishList mine = ListCoding::trimmed(merge.mine, &cut);
    const std::vector<std::optional<WishList>> held = suitesOf(merge.id);
    if (!cut && held.empty() && ListCoding::fits(mine) && ListCoding::fitsBytes(merge.bytes))
        return 0;
    ListCoding::Split split = ListCoding::split(mine, held);
    // Within every other limit a list takes fewer bytes than a file may hold (about 8 MB at most, every
    // text at its longest and each character escaped): one that does not is never written.
    if (!ListCoding::fitsBytes(ListCoding::encode(split.first))) {
        note(QStringLiteral("liste trop grande pour un fichier, non écrite"));
        return EFBIG;
    }
    if (!split.suites.empty()) {
        QString error;
        if (!FileSystem::makeFolders(folders_.localPath(markersName), &error) ||
            !FileSystem::writeAtomically(markerPath(merge.id), {}, &error)) {
            note(QStringLiteral("suite de liste impossible à commencer : ") + error);
            return EIO;
        }
        merge.marked = true;
    }
    for (const WishList &suite : split.suites) {
        const Outcome written = writeIncoming(suite.id, Incoming{suite, suiteBefore(held, suite.id)});
        if (written.kind == Outcome::Kind::failed) {
            note(QStringLiteral("suite de liste impossible à écrire : ") + written.error);
            return written.code ? written.code : EIO;
        }
        if (std::find(merge.splitOff.begin(), merge.splitOff.end(), suite.id) == merge.splitOff.end())
            merge.splitOff.push_back(suite.id);
    }
    // What the suites hold leaves the list and its base alike: a change of one of them on the sheet is
    // not taken for a piece removed elsewhere.
    const QSet<QUuid> gone(split.held.begin(), split.held.end());
    if (merge.base) {
        leaveOut(merge.base->items, gone);
        leaveOut(merge.base->stickers, gone);
    }
    merge.trimmed = merge.trimmed || cut;
    if (!(split.first == merge.mine)) {
        merge.mine = std::move(split.first);
        merge.bytes = ListCoding::encode(merge.mine);
        merge.reshaped = true;
    }
    if (!split.suites.empty())
        note(QStringLiteral("liste trop grande pour un fichier, suite dans ") + QString::number(split.suites.size()) +
             QStringLiteral(" autre(s) liste(s)"));
    return 0;
}

std::optional<WishList> ListFiles::suiteBefore(const std::vector<std::optional<WishList>> &held, const QUuid &suite)
{
    for (const std::optional<WishList> &version : held) {
        if (version && version->id == suite)
            return version;
    }
    return std::nullopt;
}

void ListFiles::finishSplits()
{
    const auto markers = FileSystem::list(folders_.localPath(markersName));
    for (const FileSystem::Entry &entry : markers.value_or(std::vector<FileSystem::Entry>{})) {
        const std::optional<QUuid> id = listIdFromName(entry.name);
        if (!id) {
            (void)FileSystem::remove(pathIn(folders_.localPath(markersName), entry.name));
            continue;
        }
        const QString path = folders_.listPath(*id);
        const std::optional<QByteArray> bytes = FileSystem::readRegular(path, nullptr, ListCoding::Limits::fileBytes);
        const std::optional<WishList> list = bytes ? decodeList(*bytes, *id) : std::nullopt;
        if (list) {
            note(QStringLiteral("suite de liste reprise : ") + ListCoding::uuidText(*id));
            const Ask ask{list, *bytes, false, 0, {}, {}, {}, {}, {}};
            if (write(Merge::of(*id, list, *list, *bytes), bytes, ask).kind ==
                Outcome::Kind::failed)
                continue; // the marker stays for the next launch
        }
        (void)FileSystem::remove(markerPath(*id));
    }
}
