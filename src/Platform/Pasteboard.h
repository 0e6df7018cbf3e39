#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <optional>
#include <utility>

class QMimeData;

// Reads what a drop or the clipboard offers, by the MIME types X11 and Wayland applications
// really write, from a snapshot that asks the QMimeData each thing once.
namespace Pasteboard {

// What a possibly null QMimeData offers: its type list, asked when made, and each type's bytes,
// asked the first time they are wanted and kept (on the clipboard every question is a round trip
// to the owner). Lives no longer than the QMimeData; a drop's data is gone once its handler returns.
class Snapshot final {
public:
    explicit Snapshot(const QMimeData *data);

    const QStringList &types() const { return types_; }
    bool has(const QString &type) const { return types_.contains(type); }
    bool has(const char *type) const { return has(QString::fromLatin1(type)); }
    bool hasAny(const QStringList &types) const;
    // Empty when the type is absent.
    QByteArray bytes(const QString &type) const;

private:
    const QMimeData *data_;
    QStringList types_;
    mutable QList<std::pair<QString, QByteArray>> read_; // a handful at most
};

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

// Text as browsers send it: UTF-16 with or without byte order mark, else UTF-8; trailing NULs dropped.
QString decodeText(const QByteArray &bytes);
// The decoded text of a type, or none when the type is absent.
std::optional<QString> string(const Snapshot &data, const QString &type);

// Plain text, under text/plain or its UTF-8 variant, or none.
std::optional<QString> plainText(const Snapshot &data);
bool hasPlainText(const Snapshot &data);

// Local file addresses, in order: from text/uri-list, else from a file manager's copy.
QList<QUrl> fileURLs(const Snapshot &data);
// Every address offered, in order: text/uri-list, then text/x-moz-url and _NETSCAPE_URL.
QList<QUrl> urls(const Snapshot &data);
// The name a browser gives a dragged or copied link (the second line of its link types).
std::optional<QString> urlName(const Snapshot &data);

} // namespace Pasteboard
