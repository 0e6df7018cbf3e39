#include "Model/PictureSweep.h"

#include "Model/ListCoding.h"
#include "Model/ListFiles.h"
#include "Model/StorageFolders.h"
#include "Platform/Clock.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>

using namespace StorageFiles;

namespace {

// The unused-picture record: name -> date first found unused; empty when anything is wrong.
QMap<QString, QDateTime> readUnusedRecord(const QString &path)
{
    const std::optional<QByteArray> bytes = FileSystem::readRegular(path);
    if (!bytes)
        return {};
    const QJsonDocument document = QJsonDocument::fromJson(*bytes);
    if (!document.isObject())
        return {};
    QMap<QString, QDateTime> record;
    const QJsonObject object = document.object();
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (!it.value().isString())
            return {};
        const std::optional<QDateTime> date = ListCoding::parseDate(it.value().toString());
        if (!date)
            return {};
        record.insert(it.key(), *date);
    }
    return record;
}

// Written like a list file: pretty-printed, keys sorted, dates in whole seconds.
std::optional<QByteArray> encodeUnusedRecord(const QMap<QString, QDateTime> &record)
{
    if (record.isEmpty())
        return QByteArray("{}");
    QByteArray out("{");
    bool first = true;
    for (auto it = record.begin(); it != record.end(); ++it) {
        const QString date = ListCoding::dateText(it.value());
        if (date.isEmpty())
            return std::nullopt;
        out.append(first ? "\n  " : ",\n  ");
        first = false;
        out.append(ListCoding::jsonString(it.key())).append(" : ").append(ListCoding::jsonString(date));
    }
    out.append("\n}");
    return out;
}

// The pictures every ".json" file of the lists folder uses (conflict copies and strays included), as the
// one read gives them; none unless every one of them reads as a list.
std::optional<QSet<QString>> picturesInUse(const ListFiles::Listing &listing)
{
    if (!listing.listed)
        return std::nullopt;
    QSet<QString> used;
    const auto take = [&](const std::optional<QByteArray> &bytes) {
        const std::optional<WishList> list = bytes ? decodeList(*bytes) : std::nullopt;
        if (list)
            used.unite(picturesOf(*list));
        return list.has_value();
    };
    for (const ListFiles::Found &found : listing.lists) {
        if (!take(found.bytes))
            return std::nullopt;
    }
    for (const ListFiles::Other &other : listing.others) {
        if (!take(other.bytes))
            return std::nullopt;
    }
    return used;
}

} // namespace

PictureSweep::PictureSweep(StorageFolders &folders, ListFiles &files, std::shared_ptr<const Clock> clock)
    : folders_(folders), files_(files), clock_(std::move(clock)),
      kept_(folders_, [&folders](const QString &line) { folders.note(line); }, clock_)
{
}

void PictureSweep::collectGarbage(const QSet<QString> &keepingAlso)
{
    files_.afterWrites([this, keepingAlso] { sweep(keepingAlso); });
}

void PictureSweep::sweep(const QSet<QString> &keepingAlso) const
{
    const QString working = folders_.working();
    const QString images = pathIn(working, imagesName);
    // The working folder in the cloud may have been replaced by a link; "listes" and "Découpages"
    // are refused by the listings themselves.
    if (FileSystem::kind(working) != FileSystem::Kind::folder)
        return;
    // Without a readable view of every list, nothing can be known unused.
    const ListFiles::Listing listing = files_.read(ListFiles::Query{std::nullopt, ListFiles::Contents::bytes, true});
    QStringList unnamable = listing.unnamable;
    const std::optional<QSet<QString>> used = picturesInUse(listing);
    const auto pictures = used ? FileSystem::list(images, true, nullptr, &unnamable) : std::nullopt;
    folders_.noteUnnamable(unnamable);
    if (!pictures)
        return;
    const QSet<QString> keep = keepingAlso + *used + kept_.pictures();

    const QString recordPath = folders_.localPath(unusedName);
    const QMap<QString, QDateTime> record = readUnusedRecord(recordPath);
    QMap<QString, QDateTime> next;
    const QDateTime now = clock_->now();
    for (const FileSystem::Entry &picture : *pictures) {
        if (keep.contains(picture.name))
            continue;
        const QDateTime since = record.value(picture.name, now);
        if (since.msecsTo(now) <= graceSeconds * 1000)
            next.insert(picture.name, since);
        else if (!FileSystem::remove(pathIn(images, picture.name)))
            folders_.note(QStringLiteral("découpage inutilisé impossible à jeter : ") + picture.name);
    }
    QString error;
    const std::optional<QByteArray> bytes = encodeUnusedRecord(next);
    if (bytes && !FileSystem::writeAtomically(recordPath, *bytes, &error))
        folders_.note(QStringLiteral("relevé des découpages inutilisés impossible : ") + error);
}
