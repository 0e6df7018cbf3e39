/*
 * Lets GoogleTest print Qt values and fetched pages in failure messages; it finds each PrintTo by
 * argument-dependent lookup, so an overload must sit in its type's own namespace.
 */
#pragma once

#include "Import/PageScraper.h"

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <ostream>

// Readable failure messages for Qt values.
inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

inline void PrintTo(const QUrl &url, std::ostream *out)
{
    *out << '<' << url.toString(QUrl::FullyEncoded).toStdString() << '>';
}

// The size covers the whole array, though at most 80 bytes are shown.
inline void PrintTo(const QByteArray &bytes, std::ostream *out)
{
    *out << bytes.size() << " bytes \"" << bytes.left(80).toStdString() << '"';
}

namespace PageScraper {

inline void PrintTo(const Fetched &fetched, std::ostream *out)
{
    ::PrintTo(fetched.data, out);
    *out << ", title " << fetched.title.value_or(QStringLiteral("-")).toStdString() << ", page "
         << (fetched.pageURL ? fetched.pageURL->toString().toStdString() : std::string("-"));
}

} // namespace PageScraper
