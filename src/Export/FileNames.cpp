/*
 * Turns a list's title into a usable file name: forbidden characters are replaced one for one, the
 * result is cut by its size in UTF-8 and not by its number of characters, and a default name
 * stands in when nothing is left.
 */
#include "Export/FileNames.h"

#include "Support/Langue.h"

#include <QTextBoundaryFinder>

namespace {

bool isForbidden(QChar c)
{
    static const QString forbidden = QStringLiteral("/\\:?%*|\"<>");
    return c.isNull() || forbidden.contains(c);
}

// The longest prefix of whole characters (grapheme clusters) within maxBytes of UTF-8.
QString cutToBytes(const QString &text, int maxBytes)
{
    if (text.toUtf8().size() <= maxBytes)
        return text;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype end = 0;
    qsizetype bytes = 0;
    for (qsizetype next = finder.toNextBoundary(); next > 0; next = finder.toNextBoundary()) {
        // Counts only the cluster just passed: with 199 bytes kept, a two-byte é makes 201, over
        // 200, so end stays before it.
        bytes += QStringView(text).mid(end, next - end).toUtf8().size();
        if (bytes > maxBytes)
            break;
        end = next;
    }
    return text.left(end);
}

} // namespace

namespace FileNames {

QString baseFileName(const QString &title)
{
    QString name = title.trimmed();
    for (QChar &c : name) {
        if (isForbidden(c))
            c = QLatin1Char('-');
    }
    name = cutToBytes(name, maxBaseBytes);
    if (name.isEmpty())
        return Langue::texte(QStringLiteral("Hollyquill"));
    return name;
}

} // namespace FileNames
