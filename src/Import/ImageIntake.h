#pragma once

#include "Import/PageScraper.h"
#include "Import/PromisedFile.h"

#include <QFlags>
#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

class QThreadPool;

class QMimeData;
class QObject;

// Everything dropped, pasted or copied onto the sheet passes here: what the pasteboard offers
// becomes image files, or ordered sources to try, with hints for the new gift. GUI thread only.
namespace ImageIntake {

// Picture data of the pasteboard not decoded yet, in the order of its types; resolving decodes it
// off the GUI thread and takes the first that gives a picture more than 2 pixels wide.
struct PastedPicture {
    QList<QByteArray> candidates;
    bool operator==(const PastedPicture &) const = default;
};

// A picture read from the pasteboard (decoded or not yet), a promised file being received, or a web address.
using Source = std::variant<QImage, std::shared_ptr<PromisedFile>, QUrl, PastedPicture>;

struct Hints {
    std::optional<QString> title;
    std::optional<QUrl> link;
    std::optional<QString> price;
    bool operator==(const Hints &) const = default;
};

// Never empty, never mixed: image files, or sources in the order to try them.
struct Request {
    std::vector<Source> sources;
    QList<QUrl> files;
    Hints hints;
    bool operator==(const Request &) const = default;
};

struct Result {
    QImage image;
    Hints hints;
    bool operator==(const Result &) const = default;
};

// How a pasteboard is read: allowPromises on a drop (the drag source's file promises are received),
// imagesOnly for the magic wand (pictures only: nothing to fetch, and at most a few files). A pasted
// picture is left undecoded (PastedPicture), its header only checked, and decoded off the caller's thread
// when resolved; decodeNow decodes it here, on the caller's thread (tools and fuzzing, never the GUI
// thread).
enum class Option {
    allowPromises = 0x1,
    imagesOnly = 0x2,
    decodeNow = 0x4,
};
Q_DECLARE_FLAGS(Options, Option)

using Fetch = PageScraper::Fetch;

// Asked while a drag hovers the sheet; decides from the type list alone except for file
// addresses and plain text.
bool canAccept(const QMimeData *pasteboard);

// Whether a file name's extension names a picture type.
bool isImageFileName(const QString &name);

// A whole text that is one http or https address with a host, or none.
std::optional<QUrl> webURL(const QString &text);

// Reads everything later steps need at once (a drop's data is gone once its handler returns).
// A promise starts being received here; Firefox's is downloaded with fetch (empty: it fails).
// None when nothing usable is offered.
std::optional<Request> request(const QMimeData *pasteboard, Options options, const Fetch &fetch = {});

using ResolveDone = std::function<void(std::optional<Result>)>;

// Tries the sources in order, one at a time, and calls done once on context's thread with the
// first picture obtained and the hints that source completed; none when every source failed.
// Web addresses are fetched with fetch (empty: they fail); pictures are decoded on workers. Nothing
// happens once context is gone.
void resolve(const Request &request, QObject *context, ResolveDone done, Fetch fetch, QThreadPool &workers);

using Resolve = std::function<void(const Request &, QObject *, ResolveDone)>;
// resolve() with that fetch and those workers, which outlive what it gives.
Resolve resolver(Fetch fetch, QThreadPool &workers);

} // namespace ImageIntake

Q_DECLARE_OPERATORS_FOR_FLAGS(ImageIntake::Options)
