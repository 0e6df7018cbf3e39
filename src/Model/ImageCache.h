#pragma once

#include <QCache>
#include <QImage>
#include <QSet>
#include <QString>
#include <functional>
#include <optional>

// Decoded cut-out pictures and small previews by file name, for the GUI thread only.
// Full pictures are keyed by their name, previews by name + "#" + size.
class ImageCache final {
public:
    static constexpr qsizetype costLimit = 300 * 1024 * 1024;

    // imagesFolder gives the folder of the pictures at the time of each read.
    explicit ImageCache(std::function<QString()> imagesFolder);

    // The picture of that name, or none (then remembered in missing() until forgotten).
    std::optional<QImage> image(const QString &name);
    // Previews, their longer side at most maxPixels (never enlarged), made off the GUI thread in three
    // steps: what the cache holds already, a reader that runs on any thread (from the pictures folder
    // as it is now), and the hand-back of its result on the GUI thread (a null image records the name
    // as failed).
    std::optional<QImage> cachedThumbnail(const QString &name, int maxPixels);
    std::function<QImage()> thumbnailReader(const QString &name, int maxPixels) const;
    void insertThumbnail(const QString &name, int maxPixels, QImage image);
    // Full pictures read the same way: a reader for any thread, then its result handed back here
    // (a null image records the name as failed).
    std::function<QImage()> imageReader(const QString &name) const;
    void insertRead(const QString &name, const QImage &image);
    // 4 bytes per pixel of the larger of the pixel and the point area.
    static qint64 cost(const QImage &image);

    // A freshly cut picture: forgets a failure of its name and caches it.
    void insert(const QString &name, const QImage &image);
    // Names whose loading failed; not read from disk again until forgetMissing().
    const QSet<QString> &missing() const { return missing_; }
    void forgetMissing() { missing_.clear(); }

    // Whether an entry is cached under a key (a name, or name + "#" + size).
    bool contains(const QString &key) const { return images_.contains(key); }

private:
    static std::optional<QString> pathIn(const QString &folder, const QString &name);
    static QImage decodeIn(const QString &folder, const QString &name, int maxPixels);
    static QString thumbnailKey(const QString &name, int maxPixels);
    QImage decode(const QString &name, int maxPixels) const { return decodeIn(imagesFolder_(), name, maxPixels); }
    void store(const QString &key, const QImage &image, qint64 cost);

    std::function<QString()> imagesFolder_;
    QCache<QString, QImage> images_;
    QSet<QString> missing_;
};
