/*
 * Picks the folder's path from the environment or the home directory, without checking that it
 * exists.
 */
#include "Platform/CloudFolder.h"

#include <QDir>

namespace CloudFolder {

QString root()
{
    const QString configured = qEnvironmentVariable("HOLLYQUILL_NUAGE");
    if (!configured.isEmpty())
        return configured;
    return QDir::home().filePath(QStringLiteral("Nextcloud"));
}

} // namespace CloudFolder
