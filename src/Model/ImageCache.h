#pragma once

#include "Model/PictureReading.h"
#include "Model/WishList.h"

#include <QCache>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QSet>
#include <QSize>
#include <QString>
#include <functional>
#include <optional>

// Cut-out pictures by file name as the sheet shows them, and small previews, for the GUI thread, which
// never decodes a picture here: readers made here run on other threads and their pictures are handed
// back. A gift's picture is kept at most at the size the sheet shows that gift at its largest (its width
// at the shown scale, never enlarged), in the formats the smooth scaler works in; the pictures of the
// open sheet are kept whatever their cost, the others (previews, other lists) within costLimit.
class ImageCache final : public QObject {
    Q_OBJECT
public:
    static constexpr qsizetype costLimit = 300 * 1024 * 1024;

    struct Parts {
        std::function<QString()> imagesFolder; // the pictures' folder at the time of each read
        // Runs the readers of want() elsewhere (PictureReading::onWorkers); none: nothing is asked.
        PictureReading::Read read;
    };

    explicit ImageCache(Parts parts, QObject *parent = nullptr);

    // Device pixels per page point of the sheet at its largest on this screen; 1 until told.
    void setShownScale(double pixelsPerPoint);
    double shownScale() const { return shownScale_; }
    // The pixels gift's picture is shown at, at most: its frame at the shown scale.
    QSize shownPixels(const WishItem &gift) const;

    // What the cache holds for that name (at whatever size), or a null image.
    QImage held(const QString &name) const;
    // The same when it is the picture at its own size (a cut-out just made, a small picture), else null.
    QImage whole(const QString &name) const;
    // Whether it holds the name at all (a picture, or a preview under name + "#" + size).
    bool contains(const QString &key) const;
    // Whether it holds gift's picture at the size it is shown (or the whole picture, smaller).
    bool holds(const WishItem &gift) const;
    // Asks the readers for gift's picture when the cache does not hold it at its size (or holds it far
    // larger, a fresh cut-out: then a smaller copy is made from it); pictureArrived(name) once it is in.
    // Nothing for a name known missing, or one already asked at that size.
    void want(const WishItem &gift);

    // Readers for any thread, from the pictures folder as it is now: gift's picture at its shown size,
    // in the scaler's format; the whole picture (exports). Null when unreadable.
    std::function<QImage()> imageReader(const WishItem &gift) const;
    std::function<QImage()> fullReader(const QString &name) const;
    // Previews, their longer side at most maxPixels (never enlarged), the same way.
    std::optional<QImage> cachedThumbnail(const QString &name, int maxPixels) const;
    std::function<QImage()> thumbnailReader(const QString &name, int maxPixels) const;
    void insertThumbnail(const QString &name, int maxPixels, QImage image);
    // A picture read for name by one of these readers: a null image records the name as failed.
    void insertRead(const QString &name, const QImage &image);

    // A freshly cut picture: forgets a failure of its name and keeps it.
    void insert(const QString &name, const QImage &image);
    // 4 bytes per pixel of the larger of the pixel and the point area.
    static qint64 cost(const QImage &image);

    // The open sheet's pictures: kept whatever the cost limit, never evicted by one another.
    void keep(const QSet<QString> &names);

    // Names whose loading failed; not read from disk again until forgetMissing().
    const QSet<QString> &missing() const { return missing_; }
    void forgetMissing() { missing_.clear(); }

    // Pictures decoded on the GUI thread since the start (none should be).
    static int decodesOnGuiThread();

signals:
    // A picture asked by want() is in (or failed: then it is in missing()).
    void pictureArrived(const QString &name);

private:
    struct Entry {
        QImage image;
        QSize box;          // what it was read within: a side shorter than the box's is the picture's own
        bool fresh = false; // a cut-out just made, whole: made smaller once its gift is shown
        // Each side as large as needed, or as large as the picture's own.
        bool covers(QSize needed) const;
        bool whole() const;
    };
    // How a picture is read: each side within box (a valid one), or its longer side at most longer
    // (above 0), or whole; never enlarged.
    struct Fit {
        QSize box;
        int longer = 0;
        QSize of(QSize upright) const;
    };

    static QImage decodeBytes(QByteArray &bytes, const Fit &fit);
    static QImage decodeIn(const QString &folder, const QString &name, const Fit &fit, bool scalerFormat);
    static QString thumbnailKey(const QString &name, int maxPixels);
    const Entry *find(const QString &key) const;
    Entry *find(const QString &key);
    void store(const QString &key, Entry entry, qint64 cost);
    void arrived(const QString &name, QSize asked, const QImage &image);

    std::function<QString()> imagesFolder_;
    PictureReading::Read read_;
    double shownScale_ = 1;
    mutable QCache<QString, Entry> images_;
    QHash<QString, Entry> kept_;
    QSet<QString> keptNames_;
    QHash<QString, QSize> asked_; // reads under way, by the size asked
    QSet<QString> missing_;
};
