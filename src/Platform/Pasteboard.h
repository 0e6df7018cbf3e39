#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <optional>

class QMimeData;

// Reads what a drop or the clipboard offers, by the MIME types X11 and Wayland applications
// really write. Every function takes a possibly null QMimeData and only reads it.
namespace Pasteboard {

// Picture data, best first; the aliases some writers use follow their type.
const QStringList &imageDataTypes();
// Types under which a drag source promises a file instead of handing it over.
inline constexpr char directSaveType[] = "XdndDirectSave0";
inline constexpr char directSaveBytesType[] = "application/octet-stream";
inline constexpr char mozPromiseURLType[] = "application/x-moz-file-promise-url";
inline constexpr char mozPromiseNameType[] = "application/x-moz-file-promise-dest-filename";
const QStringList &promiseTypes();
// Types that carry web addresses.
const QStringList &urlTypes();
inline constexpr char uriListType[] = "text/uri-list";
inline constexpr char gnomeCopiedFilesType[] = "x-special/gnome-copied-files";
inline constexpr char htmlType[] = "text/html";
inline constexpr char plainTextType[] = "text/plain";
inline constexpr char plainTextUtf8Type[] = "text/plain;charset=utf-8";
// Password managers mark their copies with it; such a clipboard is never read.
inline constexpr char passwordHintType[] = "x-kde-passwordManagerHint";

QStringList types(const QMimeData *data);
bool has(const QMimeData *data, const char *type);
bool hasAny(const QMimeData *data, const QStringList &types);
QByteArray bytes(const QMimeData *data, const QString &type);

// Text as browsers send it: UTF-16 with or without byte order mark, else UTF-8; trailing NULs dropped.
QString decodeText(const QByteArray &bytes);
// The decoded text of a type, or none when the type is absent.
std::optional<QString> string(const QMimeData *data, const QString &type);

// Plain text, under text/plain or its UTF-8 variant, or none.
std::optional<QString> plainText(const QMimeData *data);
bool hasPlainText(const QMimeData *data);

// Local file addresses, in order: from text/uri-list, else from a file manager's copy.
QList<QUrl> fileURLs(const QMimeData *data);
// Every address offered, in order: text/uri-list, then text/x-moz-url and _NETSCAPE_URL.
QList<QUrl> urls(const QMimeData *data);
// The name a browser gives a dragged or copied link (the second line of its link types).
std::optional<QString> urlName(const QMimeData *data);

} // namespace Pasteboard
