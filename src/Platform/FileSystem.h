#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstddef>
#include <chrono>
#include <functional>
#include <optional>
#include <vector>

// File operations that never follow a symbolic link at the last step of a path: reads and copies take
// regular files only, and writes replace whatever is at the target (a link included) in one rename.
// The folder an operation works in (the one listed, or the one holding the file read, written, copied,
// renamed or removed) must be a real directory: a link in its place fails the operation like a folder
// that cannot be opened ("Not a directory"); links higher up the path are followed. A write to a path
// the person chose may follow links to its folder instead (Origin::chosen).
// Paths are UTF-8 whatever the locale. Every result says whether the operation happened: callers check
// it or journal the failure.
namespace FileSystem {

// Where a written path comes from: the application's own folders (a link in the folder's place is
// refused), or a choice of the person's (a save dialog, a named output; links to the folder are followed).
enum class Origin { own, chosen };

// A modification date with the file system's full (nanosecond) precision.
using FileTime = std::chrono::sys_time<std::chrono::nanoseconds>;
// Earlier than any real date: stands for a date that cannot be read.
inline constexpr FileTime distantPast = FileTime::min();

enum class Kind { missing, regular, folder, link, other };

// Why a write was refused, as a person understands it: the disk is full, the folder cannot be written,
// the folder is missing (or something else, a link, stands in its place), or something else.
enum class Cause { full, readOnly, folderMissing, other };
// The cause of an errno value.
[[nodiscard]] Cause causeOf(int code);

// What went wrong: the errno value and the system's description of it.
struct Error {
    int code = 0;
    QString text;
    Cause cause() const { return causeOf(code); }
};

// Where an operation says what went wrong: nowhere, in a description only, or in a whole Error.
class ErrorOut {
public:
    ErrorOut(std::nullptr_t = nullptr) {}
    ErrorOut(QString *text) : text_(text) {}
    ErrorOut(Error *error) : error_(error) {}
    void set(int code, const QString &text) const;
    // The system's description of code.
    void set(int code) const;

private:
    QString *text_ = nullptr;
    Error *error_ = nullptr;
};

struct Entry {
    QString name;
    Kind kind = Kind::other;
    std::optional<FileTime> modified; // of the entry itself, not of a link's target
    std::optional<qint64> size;       // in bytes, for a regular file
    quint64 inode = 0;                // the file's identity on its file system; 0 when unknown
    bool operator==(const Entry &) const = default;
};

// What is at path, not following a link there, named by its last component; none when nothing is.
[[nodiscard]] std::optional<Entry> entry(const QString &path);

// The entries of a folder sorted by name (byte order), without "." and "..", and without the names
// beginning with "." when skipHidden; none when the folder cannot be listed (error says why). Names
// that are not valid UTF-8 could not be named again: they are left out, and given in unnamable (made
// readable) when it is there.
[[nodiscard]] std::optional<std::vector<Entry>> list(const QString &folder, bool skipHidden = true,
                                                     ErrorOut error = nullptr, QStringList *unnamable = nullptr);

// What is at path, not following a link there.
[[nodiscard]] Kind kind(const QString &path);
[[nodiscard]] inline bool exists(const QString &path)
{
    return kind(path) != Kind::missing;
}

// The modification date of what is at path (a link's own date for a link); none when it cannot be read.
[[nodiscard]] std::optional<FileTime> modificationTime(const QString &path);
// The same, the distant past standing for none.
[[nodiscard]] FileTime modificationTimeOrPast(const QString &path);

// The bytes of a regular file; none for anything else (missing, link, folder, unreadable), and none
// ("File too large") for a file of more than maxBytes, refused from its size before anything is read.
// described receives the file read as it was opened.
[[nodiscard]] std::optional<QByteArray> readRegular(const QString &path, ErrorOut error = nullptr,
                                                    std::optional<qint64> maxBytes = std::nullopt,
                                                    Entry *described = nullptr);

// The first bytes of a regular file, at most maxBytes of them, whatever its size; none for anything else.
[[nodiscard]] std::optional<QByteArray> readStart(const QString &path, qint64 maxBytes, ErrorOut error = nullptr);

// Writes bytes under a hidden temporary name in the target's folder, flushes them to disk, renames the
// file over the target, then flushes the folder. A link at the target is replaced, never written through;
// a regular file replaced leaves its permission bits to the new one, a new file gets the usual default.
[[nodiscard]] bool writeAtomically(const QString &path, const QByteArray &bytes, ErrorOut error = nullptr,
                                   Origin origin = Origin::own);

// What replaceChecked found and did.
struct Replacement {
    enum class Result { replaced, declined, failed };
    Result result = Result::failed;
    // What the look just before the swap found at the path (no link followed); none for nothing.
    std::optional<Entry> seen;
    // The file system swapped the new file in: displaced is then what the swap took out of place (none
    // when that was not a regular file), so a version written between the look and the swap is not
    // replaced unseen. False where the file system cannot swap: a plain rename replaced what was there.
    bool swapped = false;
    std::optional<QByteArray> displaced;
    // The new file as it was put in place (its date, identity and size), whatever lands there later.
    Entry placed;
    // From the look to the end of the rename: where the file system cannot swap, a write landing in
    // this time is replaced unseen.
    std::chrono::nanoseconds window{0};
    int code = 0; // errno of a failure
};

// Writes bytes as writeAtomically does, for a caller that must not replace a version it has not seen:
// once the new bytes are durable under their temporary name, accept is given what is at path (one
// look, without reading it) and says whether to go on. Declined, the temporary goes and path is left
// alone. Otherwise the new file is swapped in (renamed where the file system cannot swap) and the folder
// flushed. A folder at path is never replaced (EISDIR). dated, when given, is the new file's modification
// date (a file carried over from elsewhere keeps the date of its last change).
[[nodiscard]] Replacement replaceChecked(const QString &path, const QByteArray &bytes,
                                         const std::function<bool(const std::optional<Entry> &)> &accept,
                                         std::optional<FileTime> dated = std::nullopt);

// The system's description of an errno value.
[[nodiscard]] QString errorText(int code);

// Copies a regular file the same way, the copy keeping the source's modification date.
[[nodiscard]] bool copyRegular(const QString &from, const QString &to, ErrorOut error = nullptr);

// Creates a folder and any missing intermediate folders; an existing folder is fine, a link to one is not.
[[nodiscard]] bool makeFolders(const QString &path, ErrorOut error = nullptr);

// Removes one file or empty folder (a link itself, never its target).
[[nodiscard]] bool remove(const QString &path);
// Removes a file or a whole tree; links inside are removed, never followed.
[[nodiscard]] bool removeAll(const QString &path);

// Renames within one file system; fails when anything exists at the target.
[[nodiscard]] bool rename(const QString &from, const QString &to, ErrorOut error = nullptr);

// The hidden temporary files writeAtomically and copyRegular make:
// "." + name + ".m" + machine + "." + pid + "-" + n + ".tmp", machine being 8 hexadecimal digits that
// tell this machine's temporaries from another's in a shared folder, name cut short (at a character's
// end) where the whole would pass the file system's 255 bytes. Names without the machine's part (made
// before it was added) are temporaries too.
[[nodiscard]] bool isTemporaryName(const QString &name);
// Removes the regular files of a folder that have a temporary name and a date before the given one,
// and those this machine made whose process has ended or no longer runs this program (each left by a
// process killed while writing); the number removed.
int removeTemporaries(const QString &folder, FileTime before);

} // namespace FileSystem
