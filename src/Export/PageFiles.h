#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

#include <optional>

// The rendered page made into the bytes of a file or of the clipboard. Values only: any thread.
namespace PageFiles {

// The image encoded in format ("png", "tiff"); none when the encoder fails. quality as QImageWriter's
// (-1: the format's default).
std::optional<QByteArray> encode(const QImage &image, const char *format, int quality = -1);

// The page rendered at scale k as a PNG describing the 600 × 848 point page.
std::optional<QByteArray> png(QImage page, double k);

// A one-page PDF of 600 × 848 points holding the page picture, titled title, made by "Hollyquill".
std::optional<QByteArray> pdf(const QImage &page, const QString &title);

// What the clipboard is given: the PNG without a page size (a pixel a point) and the TIFF describing
// the 600 × 848 point page, made from the page rendered at scale k.
struct Clip {
    QImage image;
    QByteArray png;
    std::optional<QByteArray> tiff;
};
std::optional<Clip> clip(QImage page, double k);

} // namespace PageFiles
