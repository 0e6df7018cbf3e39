// Storage: the list files, the open-list record and the picture files.
#include "Model/ListCoding.h"
#include "Model/Storage.h"
#include "Model/StorageFiles.h"
#include "Platform/Clock.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>

using namespace StorageFiles;

namespace {

const QString openListKey = QStringLiteral("listeOuverte");

// The gift highest on the sheet (smallest y, then smallest x, then first).
std::optional<QString> previewOf(const WishList &list)
{
    const WishItem *best = nullptr;
    for (const WishItem &item : list.items) {
        if (!best || item.center.y < best->center.y ||
            (item.center.y == best->center.y && item.center.x < best->center.x))
            best = &item;
    }
    if (!best)
        return std::nullopt;
    return best->imageFile;
}

// Newest first; sorted through indices so that equal dates keep the listing order.
std::vector<Storage::Summary> newestFirst(std::vector<Storage::Summary> summaries)
{
    std::vector<size_t> order(summaries.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return summaries[a].modified > summaries[b].modified; });
    std::vector<Storage::Summary> sorted;
    sorted.reserve(summaries.size());
    // Each index occurs once in order, so every summary is moved from only once.
    for (const size_t i : order)
        sorted.push_back(std::move(summaries[i]));
    return sorted;
}

} // namespace

// ---- List files ----------------------------------------------------------------------------------

void Storage::save(const WishList &list)
{
    // Encoding happens at once, in the caller; a list that cannot be encoded is journaled and
    // never queued.
    QByteArray bytes;
    try {
        bytes = ListCoding::encode(list);
    } catch (const ListCoding::EncodeError &error) {
        note(QStringLiteral("enregistrement impossible : ") + QString::fromUtf8(error.what()));
        return;
    }
    // Worked out before the lock is taken, because currentID() locks the same mutex.
    const bool mirror = mirrorsLegacyFile_ && currentID() == list.id;
    {
        std::lock_guard guard(lock_);
        const auto written = written_.find(list.id);
        // Skips a save that would change nothing. The pending test matters: with A written and B
        // waiting, saving A again must be queued, or B would end up in the file. A mirrored save
        // always goes on, as written_ says nothing about the legacy file.
        if (!mirror && !pending_.count(list.id) && written != written_.end() && written->second == bytes)
            return;
    }
    ask(list.id, PendingList{list, std::move(bytes), mirror});
}

// Records what is to be done with a list and queues the job for it. A newer ask replaces the older
// entry, and its ticket tells the older job that it is out of date.
void Storage::ask(const QUuid &id, PendingList pending)
{
    {
        std::lock_guard guard(lock_);
        pending.ticket = ++tickets_;
        pending_[id] = pending;
    }
    enqueue([this, id, ticket = pending.ticket] { writePending(id, ticket); });
}

// Carries out one ask. If a list was saved with tickets 5 and 6 before the writer got to it, job 5
// finds ticket 6 and leaves, and job 6 writes the latest content once.
void Storage::writePending(const QUuid &id, quint64 ticket)
{
    PendingList job;
    {
        std::lock_guard guard(lock_);
        const auto found = pending_.find(id);
        if (found == pending_.end() || found->second.ticket != ticket)
            return; // a later ask for this list follows
        // A copy, so that the file work below runs without the lock and callers asking for a save
        // do not wait for the disk.
        job = found->second;
    }
    if (job.list)
        writeBytes(id, job.bytes, job.mirror);
    else
        removeFile(id);
    // The entry stays in pending_ during the write, so load() and exists() keep answering from it.
    // It is erased only if no newer ask has replaced it meanwhile.
    std::lock_guard guard(lock_);
    const auto found = pending_.find(id);
    if (found != pending_.end() && found->second.ticket == ticket)
        pending_.erase(found);
}

// Writes at once, without going through pending_, and tells whether it worked; absorbCopies()
// needs that answer before it removes a copy.
bool Storage::write(const WishList &list)
{
    try {
        return writeBytes(list.id, ListCoding::encode(list), mirrorsLegacyFile_ && currentID() == list.id);
    } catch (const ListCoding::EncodeError &error) {
        note(QStringLiteral("enregistrement impossible : ") + QString::fromUtf8(error.what()));
        return false;
    }
}

bool Storage::writeBytes(const QUuid &id, const QByteArray &bytes, bool mirror)
{
    const QString path = listPath(id);
    bool unchanged = false;
    {
        std::lock_guard guard(lock_);
        const auto found = written_.find(id);
        // The same bytes are not written twice, which also leaves the file's date alone.
        unchanged = found != written_.end() && found->second == bytes;
    }
    QString error;
    if (!unchanged) {
        if (!FileSystem::writeAtomically(path, bytes, &error)) {
            note(QStringLiteral("enregistrement impossible : ") + error);
            return false;
        }
        // Recording the date the file now has keeps recordLook() from reporting this write as a
        // change from outside.
        const FileTime date = modificationDate(path);
        std::lock_guard guard(lock_);
        written_[id] = bytes;
        known_[id] = date;
    }
    // The mirror is tried even when the list file was unchanged. Its failure is journaled but does
    // not alter the result, which speaks for the list file.
    if (mirror && !FileSystem::writeAtomically(localPath(legacyName), bytes, &error))
        note(QStringLiteral("copie en liste.json impossible : ") + error);
    return true;
}

// A pending ask answers before the disk does: a waiting save gives its list, a waiting removal
// gives none. Otherwise the file is read, and its bytes and date become the known state.
std::optional<WishList> Storage::load(const QUuid &id)
{
    {
        std::lock_guard guard(lock_);
        const auto found = pending_.find(id);
        if (found != pending_.end())
            return found->second.list;
    }
    const QString path = listPath(id);
    const std::optional<QByteArray> bytes = FileSystem::readRegular(path);
    std::optional<WishList> list;
    if (bytes) {
        try {
            list = ListCoding::decode(*bytes, id);
        } catch (const ListCoding::DecodeError &) {
            quarantine(path, bytes->size());
        }
    }
    // Forgetting the written bytes matters for a later save(): if they stayed, saving the same
    // content would be skipped and the file never restored.
    if (!list) {
        std::lock_guard guard(lock_);
        written_.erase(id); // whatever is there now is not what was written
        return std::nullopt;
    }
    const FileTime date = modificationDate(path);
    std::lock_guard guard(lock_);
    // The bytes as read, so saving a list that encodes to exactly these bytes is recognised as no
    // change.
    written_[id] = *bytes;
    known_[id] = date;
    return list;
}

// An undecodable list file is copied aside into the local folder with its date, once for a given
// file: a copy of the same size, date and bytes already there is enough.
void Storage::quarantine(const QString &path, qint64 size)
{
    const std::optional<FileTime> date = FileSystem::modificationTime(path);
    const QString prefix = QStringLiteral("liste-illisible-");
    std::optional<QByteArray> bytes;
    for (const FileSystem::Entry &entry :
         FileSystem::list(localFolder_).value_or(std::vector<FileSystem::Entry>{})) {
        // Size and date are compared first, so file contents are read only for a likely match. A
        // source without a date matches nothing and is copied anew.
        if (entry.kind != FileSystem::Kind::regular || !entry.name.startsWith(prefix) || entry.size != size ||
            !date || entry.modified != date)
            continue;
        // Read at most once on success, at the first entry that gets this far, and reused for the
        // others.
        if (!bytes)
            bytes = FileSystem::readRegular(path);
        if (bytes && FileSystem::readRegular(localPath(entry.name)) == bytes)
            return;
    }
    const qint64 seconds = clock_->now().toSecsSinceEpoch();
    const QString name = prefix + QString::number(seconds) + jsonSuffix;
    QString error;
    if (!FileSystem::copyRegular(path, localPath(name), &error))
        note(QStringLiteral("liste illisible non mise de côté : ") + error);
}

void Storage::remove(const QUuid &id)
{
    // An entry without a list is a request to remove the file. It is recorded first, so the list
    // is gone for load() and exists() before the writer touches the disk.
    ask(id, PendingList{});
    if (currentID() == id)
        setCurrentID(std::nullopt);
}

void Storage::removeFile(const QUuid &id)
{
    const QString path = listPath(id);
    // A failed removal matters only if the file is still there; one that was already missing is
    // the result wanted.
    if (!FileSystem::remove(path) && FileSystem::exists(path))
        note(QStringLiteral("liste impossible à jeter : ") + ListCoding::uuidText(id));
    std::lock_guard guard(lock_);
    written_.erase(id);
    // Forgotten even when the removal failed, so a file that remains appears as changed at a later
    // look.
    known_.erase(id);
}

bool Storage::exists(const QUuid &id) const
{
    {
        std::lock_guard guard(lock_);
        const auto found = pending_.find(id);
        if (found != pending_.end())
            return found->second.list.has_value();
    }
    return FileSystem::exists(listPath(id));
}

// Counts the files on disk and corrects the number by what the writer has yet to do. With 3 files,
// one waiting removal and one waiting new list, the result is 3 - 1 + 1 = 3; a waiting save of a
// list already on disk changes nothing.
int Storage::listCount() const
{
    const QStringList names = listFileNames(listsFolder());
    int count = int(names.size());
    std::lock_guard guard(lock_);
    for (const auto &[id, pending] : pending_) {
        const bool onDisk = names.contains(ListCoding::uuidText(id) + jsonSuffix);
        if (pending.list && !onDisk)
            ++count;
        else if (!pending.list && onDisk)
            --count;
    }
    return count;
}

QStringList Storage::listFileNames(const QString &listsFolder)
{
    QStringList names;
    for (const FileSystem::Entry &entry :
         FileSystem::list(listsFolder).value_or(std::vector<FileSystem::Entry>{})) {
        const std::optional<QString> base = jsonBaseName(entry.name);
        // Only names that are exactly an id count, so conflict copies beside a list are left out.
        if (base && listIdFromName(*base))
            names.append(entry.name);
    }
    return names;
}

// Reads and decodes each list file for its title, gift count and preview, so the cost grows with
// the lists. A file that cannot be read is left out here; load() is what sets it aside.
std::vector<Storage::Summary> Storage::summaries() const
{
    const QString lists = listsFolder();
    const auto entries = FileSystem::list(lists);
    if (!entries)
        return {};
    std::vector<Summary> result;
    for (const FileSystem::Entry &entry : *entries) {
        const std::optional<QString> base = jsonBaseName(entry.name);
        const std::optional<QUuid> id = base ? listIdFromName(*base) : std::nullopt;
        if (!id)
            continue;
        const std::optional<WishList> list = readListFile(pathIn(lists, entry.name), id);
        if (!list)
            continue;
        result.push_back(Summary{*id, list->title, int(list->items.size()),
                                 entry.modified.value_or(FileSystem::distantPast), previewOf(*list),
                                 list->paper});
    }
    // What the writer has still to do shows as done, its lists dated now.
    std::lock_guard guard(lock_);
    if (!pending_.empty()) {
        // Entries read from disk are dropped for every pending list, then put back below only
        // where a save is waiting. Removed lists vanish this way, and saved ones show their new
        // content without appearing twice.
        std::erase_if(result, [this](const Summary &summary) { return pending_.count(summary.id) > 0; });
        const FileTime now{std::chrono::milliseconds(clock_->now().toMSecsSinceEpoch())};
        for (const auto &[id, pending] : pending_) {
            if (pending.list)
                result.push_back(Summary{id, pending.list->title, int(pending.list->items.size()), now,
                                         previewOf(*pending.list), pending.list->paper});
        }
    }
    return newestFirst(std::move(result));
}

// Always gives a list: the one on record, else the most recent one, else a new one that is saved
// at once. In the last two cases the record is changed to match.
WishList Storage::loadCurrent()
{
    if (const std::optional<QUuid> id = currentID()) {
        if (std::optional<WishList> list = load(*id))
            return *list;
    }
    const std::vector<Summary> all = summaries();
    if (!all.empty()) {
        if (std::optional<WishList> list = load(all.front().id)) {
            setCurrentID(list->id);
            return *list;
        }
    }
    WishList list = WishList::makeNew();
    // Must come before save(), which mirrors a list into the legacy file only if it is already the
    // current one.
    setCurrentID(list.id);
    save(list);
    return list;
}

// ---- The open-list record ------------------------------------------------------------------------

std::optional<QUuid> Storage::currentID() const
{
    {
        std::lock_guard guard(lock_);
        // Two levels of optional: the outer one says a record is waiting to be written, the inner
        // one whether a list is open. A waiting "none open" is therefore an answer, and the file
        // is not read.
        if (pendingCurrent_)
            return *pendingCurrent_;
    }
    const std::optional<QByteArray> bytes = FileSystem::readRegular(localPath(recordName));
    if (!bytes)
        return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(*bytes);
    if (!document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    // One value that is not a string makes the whole record count as unreadable, even when the id
    // itself is fine.
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (!it.value().isString())
            return std::nullopt;
    }
    return ListCoding::parseUuid(object.value(openListKey).toString());
}

void Storage::setCurrentID(const std::optional<QUuid> &id)
{
    quint64 ticket = 0;
    {
        std::lock_guard guard(lock_);
        // Tickets come from the counter the list jobs use; currentTicket_ keeps the latest for the
        // record, so only the last of several quick changes is written.
        ticket = currentTicket_ = ++tickets_;
        pendingCurrent_ = id;
    }
    enqueue([this, ticket] { writeRecord(ticket); });
}

void Storage::writeRecord(quint64 ticket)
{
    std::optional<QUuid> id;
    {
        std::lock_guard guard(lock_);
        // A later call to setCurrentID() has its own job, which writes the newer id.
        if (ticket != currentTicket_ || !pendingCurrent_)
            return;
        id = *pendingCurrent_;
    }
    QJsonObject object;
    object.insert(openListKey, id ? ListCoding::uuidText(*id) : QString());
    QString error;
    if (!FileSystem::writeAtomically(localPath(recordName),
                                     QJsonDocument(object).toJson(QJsonDocument::Compact), &error))
        note(QStringLiteral("liste ouverte non retenue : ") + error);
    std::lock_guard guard(lock_);
    // If the id changed during the write, the newer value stays pending for its own job.
    if (ticket == currentTicket_)
        pendingCurrent_.reset();
}

// ---- Pictures ------------------------------------------------------------------------------------

QString Storage::saveImage(const QByteArray &data, const QString &fileExtension)
{
    // Each picture gets a fresh random name, so saving does not overwrite an earlier one.
    const QString name = ListCoding::uuidText(QUuid::createUuid()) + QLatin1Char('.') + fileExtension;
    // The whole name is checked, which also covers an extension containing characters unfit for a
    // plain file name. Here failures are thrown, not journaled, as the caller needs a valid name.
    if (!ListCoding::isSafePictureName(name) || fileExtension.isEmpty())
        throw WriteError("Invalid argument");
    QString error;
    if (!FileSystem::writeAtomically(pathIn(imagesFolder(), name), data, &error))
        throw WriteError(error.toStdString());
    std::lock_guard guard(lock_);
    // Counted only after the write succeeded, so that the next look finds the number it expects.
    ++knownImageCount_;
    return name;
}
