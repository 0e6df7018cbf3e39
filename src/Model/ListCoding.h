#pragma once

#include "Model/WishList.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QUuid>
#include <optional>
#include <stdexcept>

// The JSON form of a list: a strict, deterministic writer and a lenient reader.
namespace ListCoding {

// The bytes are not a JSON object.
struct DecodeError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The list holds a date that has no written form (invalid, or a year outside 1...9999).
struct EncodeError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Pretty-printed JSON with sorted keys, every field written; equal lists give identical bytes.
// Non-finite numbers are written as their field's reading default (a sticker holding one is left out).
// Throws EncodeError.
QByteArray encode(const WishList &list);

// Reads a list leniently: unreadable fields take their defaults, unreadable gifts and stickers are
// dropped. Throws DecodeError when the document is not a JSON object.
WishList decode(const QByteArray &bytes);
// The same, with the id known from the file name in place of the one inside.
WishList decode(const QByteArray &bytes, const QUuid &idFromFileName);

// 36 characters, upper-case hexadecimal.
QString uuidText(const QUuid &id);
// Exactly 8-4-4-4-12 hexadecimal digits joined by "-", in either case; anything else is none.
std::optional<QUuid> parseUuid(const QString &text);

// "yyyy-MM-ddTHH:mm:ssZ" in UTC, fraction of a second dropped; empty for a date with no such form.
QString dateText(const QDateTime &date);
// An RFC 3339 date-time ("Z" or a numeric offset; a fraction of a second is accepted and dropped).
std::optional<QDateTime> parseDate(const QString &text);

// A JSON string literal: quotes, JSON escapes, "/" written "\/", UTF-8.
QByteArray jsonString(const QString &text);

// Whether a file name read from a list may be joined to a folder: not empty, no "/", "\" or NUL,
// not beginning with ".".
bool isSafePictureName(const QString &name);

} // namespace ListCoding
