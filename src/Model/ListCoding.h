#pragma once

#include "Model/WishList.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QUuid>
#include <cstddef>
#include <optional>
#include <stdexcept>
#include <vector>

// The JSON form of a list: a strict, deterministic writer and a lenient reader.
namespace ListCoding {

// The bytes hold no list: they are not a JSON object, or (TooLarge) hold more than a sheet can show.
struct DecodeError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// What a list file may hold, drawn from what a sheet can show; a file over any of them is refused as
// damaged (TooLarge), so that reading and showing any list stays short.
namespace Limits {
// A page holds about fifteen new gifts side by side: sixty cover it four times over. A sheet takes new
// gifts and stickers up to these; a file may hold twice as many, so that two copies of a full sheet
// that each added their own, merged, still read. Showing each gift costs a few milliseconds of the GUI
// thread's painting.
inline constexpr std::size_t sheetGifts = 60;
// New stickers (36 to 50 points) cover the page edge to edge with about 250 to 390 of them.
inline constexpr std::size_t sheetStickers = 150;
inline constexpr std::size_t gifts = 2 * sheetGifts;
inline constexpr std::size_t stickers = 2 * sheetStickers;
// A cut-out's polygon has under a hundred points.
inline constexpr std::size_t polygonPoints = 500;
// Each text of a list or a gift, in UTF-16 units: a sheet shows a few hundred characters of any.
inline constexpr qsizetype textLength = 2000;
// Bytes of a list file, checked before parsing. The largest list the limits above allow, as encode()
// writes it (every number at its longest, every character escaped), takes about 9 MB: a list that
// was read is read again once written.
inline constexpr qsizetype fileBytes = 12 * 1024 * 1024;
// A list kept aside (put in safety, or set aside for holding more than a file may) is read with room for
// this many files' worth of gifts and stickers, and taken back as that many lists; the rest stands.
inline constexpr std::size_t keptFiles = 8;
} // namespace Limits

// The bytes hold more than a sheet can show: over one of the limits above. what() says which, in
// French, for the journal ("liste trop grande : 4000 cadeaux, 100 au plus").
struct TooLarge : DecodeError {
    enum class Limit { fileBytes, gifts, stickers, polygonPoints, textLength };
    TooLarge(Limit limit, qint64 found);
    Limit limit;
    qint64 found; // what the list holds (bytes, pieces, points or UTF-16 units)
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
// dropped. Throws DecodeError when the document is not a JSON object, TooLarge (a DecodeError) when
// it holds more than Limits allow; bytes over Limits::fileBytes are refused before parsing.
WishList decode(const QByteArray &bytes);
// The same, with the id known from the file name in place of the one inside.
WishList decode(const QByteArray &bytes, const QUuid &idFromFileName);

// A list kept aside, read as decode() reads one with room for Limits::keptFiles files' worth of gifts and
// stickers.
WishList decodeKept(const QByteArray &bytes);

// Whether a file may hold the list as the reader reads it: its gifts and stickers, each of its texts and
// each gift's outline within Limits (the bytes are checked on what encode() makes: fitsBytes()).
bool fits(const WishList &list);
bool fitsBytes(const QByteArray &bytes);
// The list with each text over Limits::textLength cut to it and each outline over Limits::polygonPoints
// thinned to it; a gift whose picture name is over the limit cannot be named and is left out. cut says
// whether a text was cut or a gift left out.
WishList trimmed(const WishList &list, bool *cut = nullptr);

// A list that holds more pieces than a file may goes on in lists of its own, its "suites": the suite
// numbered n of the list `of` always has the same id, so that a split run again after it was cut short
// writes into the same files. A piece is in one file only: what a suite of the list holds never stays
// in the list.
QUuid suiteId(const QUuid &of, int number);
inline constexpr int mostSuites = int(Limits::keptFiles);
struct Split {
    WishList first;               // the list itself, its own id: what fits, in drawing order
    std::vector<WishList> suites; // the suites whose file changes, each whole as it is to be written
    std::vector<QUuid> held;      // the pieces of the list that a suite holds, now or once written
};
// held: what the list's suites hold now, by number from 1 (none for a missing file). The list's pieces a
// suite holds go with it; what the list cannot hold after that fills the suites in order, up to the
// limits, after what they hold (a new suite takes the list's texts and paper, its title saying it
// follows). The list should be trimmed() first.
Split split(const WishList &list, const std::vector<std::optional<WishList>> &held);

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
