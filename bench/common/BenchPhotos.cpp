/*
 * Makes wish lists whose gifts each carry a generated JPEG, and stores them on disk. The functions
 * build on one another: fillScratchFolder sets up a storage on the given folder and hands it to
 * savePhotographList, which takes the list from photographList and writes one photoJPEG per gift.
 * The file name set in each item is what ties a gift to its picture, so both sides must use the
 * same one.
 */
#include "BenchPhotos.h"

#include "BenchLists.h"
#include "BenchParts.h"
#include "Model/ListCoding.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>

namespace BenchPhotos {

namespace {

constexpr int photoWidth = 1400;
constexpr int photoHeight = 1050;

} // namespace

QByteArray photoJPEG(int width, int height, int seed)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            // The unsigned product wraps modulo 2^32 and the shift keeps its top four bits, so
            // grain runs from 0 to 15, which adds up to 45 to red and up to 75 to blue.
            const int grain = int((unsigned(x * 7919 + y * 104729 + seed * 31) * 2654435761u) >> 28);
            // The mask wraps a channel round instead of clamping it: with seed 7, green starts the
            // top row at 280 & 255 = 24.
            line[x] = qRgb((x * 255 / width + grain * 3) & 255, (y * 255 / height + seed * 40) & 255,
                           ((x + y) * 128 / (width + height) + grain * 5) & 255);
        }
    }
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor::fromHsv((seed * 67) % 360, 200, 230));
    painter.drawEllipse(QRectF(width * 0.3, height * 0.25, width * 0.4, height * 0.5));
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 88);
    return bytes;
}

WishList photographList(int gifts)
{
    WishList list = benchList(gifts, 0);
    list.title = QStringLiteral("Mes photos");
    for (WishItem &item : list.items) {
        item.imageFile = ListCoding::uuidText(item.id) + QStringLiteral(".jpg");
        // The cast keeps this from being an integer division: 1400 / 1050 must give 1.333, not 1.
        item.imageAspect = double(photoWidth) / photoHeight;
    }
    return list;
}

WishList savePhotographList(Storage &storage, int gifts)
{
    const WishList list = photographList(gifts);
    QDir().mkpath(storage.folders().images());
    int seed = 0;
    for (const WishItem &item : list.items) {
        QFile file(QDir(storage.folders().images()).filePath(item.imageFile));
        if (file.open(QIODevice::WriteOnly))
            file.write(photoJPEG(photoWidth, photoHeight, seed++));
    }
    storage.files().save(list);
    storage.files().flush();
    return list;
}

WishList fillScratchFolder(const QString &folder, int gifts)
{
    Storage::Settings configuration;
    Storage::Parts storageParts;
    configuration.localFolder = folder;
    configuration.scratch = true;
    BenchParts::fillStorage(storageParts, QDir(folder).filePath(QStringLiteral("reglages-banc.ini")));
    Storage storage(configuration, storageParts);
    const WishList list = savePhotographList(storage, gifts);
    storage.record().set(list.id);
    storage.files().flush();
    return list;
}

} // namespace BenchPhotos
