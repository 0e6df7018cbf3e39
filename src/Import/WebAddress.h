#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <optional>

// Rules about addresses shared by the pasteboard, page and list readers and the fetcher.
namespace WebAddress {

// Whether the address's scheme is http or https, in any case.
bool isWeb(const QUrl &url);

// The extension of the address's last path component, lower-cased, without its dot; empty when none.
QString pathExtension(const QUrl &url);

// Whether an extension, in any case, is one of the picture types pages link to.
bool isPictureExtension(const QString &extension);

// Percent-escapes removed; none for a malformed escape or bytes that are not UTF-8.
std::optional<QString> percentDecoded(const QString &text);

// The bytes of a data: address that holds a picture.
std::optional<QByteArray> decodeDataURL(const QUrl &url);

} // namespace WebAddress
