/*
 * Keeps the id of the open list in a small JSON file under the local folder. A new id is held in
 * memory under the lock and its write is queued behind the list writes; until that write is done,
 * readers get the id from memory rather than the older one on disk. Tickets number the requests,
 * so that only the latest reaches the file.
 */
#include "Model/OpenListRecord.h"

#include "Model/ListCoding.h"
#include "Model/ListFiles.h"
#include "Model/StorageFolders.h"

#include <QJsonDocument>
#include <QJsonObject>

using namespace StorageFiles;

namespace {

const QString openListKey = QStringLiteral("listeOuverte");

} // namespace

OpenListRecord::OpenListRecord(StorageFolders &folders, ListFiles &files) : folders_(folders), files_(files) {}

std::optional<QUuid> OpenListRecord::current() const
{
    {
        std::lock_guard guard(lock_);
        if (asked_)
            return *asked_;
    }
    const std::optional<QByteArray> bytes = FileSystem::readRegular(folders_.localPath(recordName));
    if (!bytes)
        return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(*bytes);
    if (!document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    for (auto it = object.begin(); it != object.end(); ++it) {
        // One value that is not a string rejects the whole record, even if the id itself reads
        // well.
        if (!it.value().isString())
            return std::nullopt;
    }
    return ListCoding::parseUuid(object.value(openListKey).toString());
}

void OpenListRecord::set(const std::optional<QUuid> &id)
{
    quint64 ticket = 0;
    {
        std::lock_guard guard(lock_);
        ticket = ++ticket_;
        asked_ = id;
    }
    files_.afterWrites([this, ticket] { write(ticket); });
}

void OpenListRecord::write(quint64 ticket)
{
    std::optional<QUuid> id;
    {
        std::lock_guard guard(lock_);
        if (ticket != ticket_ || !asked_)
            return; // a later record follows
        id = *asked_;
    }
    QJsonObject object;
    object.insert(openListKey, id ? ListCoding::uuidText(*id) : QString());
    QString error;
    if (!FileSystem::writeAtomically(folders_.localPath(recordName),
                                     QJsonDocument(object).toJson(QJsonDocument::Compact), &error))
        folders_.note(QStringLiteral("liste ouverte non retenue : ") + error);
    // The lock is not held during the disk write, so a newer id may have come in. If ticket 2 was
    // taken while 1 was being written, the held id stays for write(2).
    std::lock_guard guard(lock_);
    if (ticket == ticket_)
        asked_.reset();
}
