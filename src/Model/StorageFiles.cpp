#include "Model/StorageFiles.h"

#include "Model/ListCoding.h"
#include "Platform/FileSystem.h"

namespace StorageFiles {

QString pathIn(const QString &folder, const QString &name)
{
    return folder + QLatin1Char('/') + name;
}

std::optional<QString> jsonBaseName(const QString &name)
{
    if (name.size() <= jsonSuffix.size() || !name.endsWith(jsonSuffix))
        return std::nullopt;
    return name.chopped(jsonSuffix.size());
}

std::optional<WishList> readListFile(const QString &path, const std::optional<QUuid> &id)
{
    const std::optional<QByteArray> bytes = FileSystem::readRegular(path);
    if (!bytes)
        return std::nullopt;
    try {
        return id ? ListCoding::decode(*bytes, *id) : ListCoding::decode(*bytes);
    } catch (const ListCoding::DecodeError &) {
        return std::nullopt;
    }
}

} // namespace StorageFiles
