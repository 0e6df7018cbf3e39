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
    // A preview whose longer side is at most maxPixels (never enlarged), or none.
    std::optional<QImage> thumbnail(const QString &name, int maxPixels);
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
    std::optional<QString> pathOf(const QString &name) const;
    QImage decode(const QString &name, int maxPixels) const;
    void store(const QString &key, const QImage &image, qint64 cost);

    std::function<QString()> imagesFolder_;
    QCache<QString, QImage> images_;
    QSet<QString> missing_;
};
