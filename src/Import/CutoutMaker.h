#pragma once

#include "Import/ScissorPath.h"

#include <QByteArray>
#include <QImage>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <variant>

class QThreadPool;

class QObject;
class SubjectMasker;

// Turns a picture into a stored cut-out: a bounded sRGB bitmap, its scissor polygon and its file.
namespace CutoutMaker {

// Writes the bytes as a new picture file and returns its name; throws a std::exception on failure (a
// std::system_error to give its errno value).
// Called from a worker thread.
using ImageSaver = std::function<QString(const QByteArray &data, const QString &fileExtension)>;

struct Prepared {
    QString fileName; // new UUID, ".png" or ".jpg"
    QImage image;     // the stored bitmap, RGBA premultiplied, sRGB
    double aspect = 1;
    ScissorPath::Polygon polygon; // 0…1 of the stored bitmap, y down
    bool operator==(const Prepared &) const = default;
};

struct Failure {
    enum class Kind {
        unreadable, // no bitmap, or it cannot be redrawn
        tooSmall,   // under 8 pixels wide or high
        encoding,   // neither PNG nor JPEG bytes came out
        writeError, // the saver failed; message holds its text
    };
    Kind kind = Kind::unreadable;
    QString message;
    int code = 0; // for writeError, the errno value of a saver that threw a std::system_error
    bool operator==(const Failure &) const = default;
};

using Outcome = std::variant<Prepared, Failure>;

struct Tools {
    ImageSaver saveImage;
    // The learned mask, first judge of a picture without usable transparency (MaskChoice keeps its
    // subject or refuses it); may be absent.
    std::shared_ptr<const SubjectMasker> learned;
    // The classical cut, where the learned mask is absent, finds nothing or is refused. Without either,
    // such pictures get the rough rectangle.
    std::shared_ptr<const SubjectMasker> masker;
    // The scissors' seed, one per cut-out; without one, the system's random numbers. Called from a worker
    // thread.
    std::function<std::uint64_t()> seed = {};
    // The pool the cut-out runs on; not owned, required.
    QThreadPool *workers = nullptr;
};

// Cuts picture out on a worker thread, then calls done with the outcome on context's thread
// (the GUI thread), unless context is gone by then. A null picture fails as unreadable without
// any background work.
void prepare(const QImage &picture, Tools tools, QObject *context, std::function<void(const Outcome &)> done);

// The cut-out made at once on the calling thread (any thread), without a subject masker: the rough
// rectangle, or the outline of the picture's own transparency. For a picture that cannot wait for its cut.
Outcome cutRoughly(const QImage &picture, const ImageSaver &saveImage);

using Prepare = std::function<void(const QImage &, QObject *, std::function<void(const Outcome &)>)>;
// prepare() with those tools, for whoever cuts pictures out; workers outlives what it gives.
Prepare preparer(ImageSaver saveImage, std::shared_ptr<const SubjectMasker> learned,
                 std::shared_ptr<const SubjectMasker> masker, QThreadPool &workers);

// Row-span outline of a width × height grid whose cell (x, y) is inside when the byte at
// first[y·bytesPerRow + x·bytesPerPixel] is above threshold; points normalised to the grid, y down.
// None when the inside covers at most about 0.5 % of the sampled cells or gives under 3 points.
std::optional<ScissorPath::Polygon> outline(const std::uint8_t *first, int width, int height,
                                            qsizetype bytesPerRow, int bytesPerPixel, std::uint8_t threshold);

} // namespace CutoutMaker
