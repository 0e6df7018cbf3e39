#include "Support/Langue.h"

#include <QCoreApplication>

namespace Langue {

QString texte(const QString &key)
{
    const QByteArray utf8 = key.toUtf8();
    const QString found = QCoreApplication::translate("Hollyquill", utf8.constData());
    if (found == key) {
        const qsizetype cut = key.indexOf(QLatin1String("##"));
        if (cut >= 0)
            return key.left(cut);
    }
    return found;
}

} // namespace Langue
