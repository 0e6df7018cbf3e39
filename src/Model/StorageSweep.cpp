// Storage: the sweep of the pictures no list uses, with its record "decoupages-inutilises.json".
#include "Model/ListCoding.h"
#include "Model/Storage.h"
#include "Model/StorageFiles.h"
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

// The pictures every list file of a lists folder uses; none unless every file can be read. Names the
// listing could not give are added to unnamable.
std::optional<QSet<QString>> picturesInUse(const QString &lists, QStringList *unnamable)
{
    const auto entries = FileSystem::list(lists, true, nullptr, unnamable);
    if (!entries)
        return std::nullopt;
    QSet<QString> used;
    for (const FileSystem::Entry &entry : *entries) {
        if (!jsonBaseName(entry.name))
            continue;
        const std::optional<QByteArray> bytes = FileSystem::readRegular(pathIn(lists, entry.name));
        if (!bytes)
            return std::nullopt;
        try {
            for (const WishItem &item : ListCoding::decode(*bytes).items)
                used.insert(item.imageFile);
        } catch (const ListCoding::DecodeError &) {
            return std::nullopt;
        }
    }
    return used;
}

} // namespace

void Storage::collectGarbage(const QSet<QString> &keepingAlso)
{
    enqueue([this, keepingAlso] { sweepUnused(keepingAlso); });
}

void Storage::sweepUnused(const QSet<QString> &keepingAlso)
{
    const QString working = folder();
    const QString images = pathIn(working, imagesName);
    // The working folder in the cloud may have been replaced by a link; "listes" and "Découpages"
    // are refused by the listings themselves.
    if (FileSystem::kind(working) != FileSystem::Kind::folder)
        return;
    // Without a readable view of every list, nothing can be known unused.
    QStringList unnamable;
    const std::optional<QSet<QString>> used = picturesInUse(pathIn(working, listsName), &unnamable);
    const auto pictures = used ? FileSystem::list(images, true, nullptr, &unnamable) : std::nullopt;
    noteUnnamable(unnamable);
    if (!pictures)
        return;
    const QSet<QString> keep = keepingAlso + *used;

    const QString recordPath = localPath(unusedName);
    const QMap<QString, QDateTime> record = readUnusedRecord(recordPath);
    QMap<QString, QDateTime> next;
    const QDateTime now = clock_->now();
    for (const FileSystem::Entry &picture : *pictures) {
        if (keep.contains(picture.name))
            continue;
        const QDateTime since = record.value(picture.name, now);
        if (since.msecsTo(now) <= unusedGraceSeconds * 1000)
            next.insert(picture.name, since);
        else if (!FileSystem::remove(pathIn(images, picture.name)))
            note(QStringLiteral("découpage inutilisé impossible à jeter : ") + picture.name);
    }
    QString error;
    const std::optional<QByteArray> bytes = encodeUnusedRecord(next);
    if (bytes && !FileSystem::writeAtomically(recordPath, *bytes, &error))
        note(QStringLiteral("relevé des découpages inutilisés impossible : ") + error);
}
