#pragma once

#include "Import/ImageIntake.h"
#include "Import/PictureDecoder.h"
#include "PageTestPrinters.h"
#include "Support/WorkerPool.h"

#include <QBuffer>
#include <QImage>
#include <QMimeData>
#include <QStringDecoder>
#include <QStringList>
#include <QThreadPool>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <ostream>
#include <utility>
#include <vector>

namespace IntakeTest {

// The workers pictures are decoded on, as the application makes them.
inline QThreadPool &workers()
{
    static const std::unique_ptr<QThreadPool> pool = WorkerPool::makeWorkers();
    return *pool;
}

// The bytes of a real picture of that size, encoded by Qt.
inline QByteArray pictureBytes(int width, int height, const char *format = "PNG", QColor colour = Qt::red)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

inline QByteArray utf16(const QString &text, bool littleEndian, bool mark)
{
    QStringEncoder encoder(littleEndian ? QStringEncoder::Utf16LE : QStringEncoder::Utf16BE,
                           mark ? QStringEncoder::Flag::WriteBom : QStringEncoder::Flag::Default);
    return encoder.encode(text);
}

// A pasteboard built by hand: (type, bytes) in the order given.
using Entries = std::vector<std::pair<QString, QByteArray>>;

inline std::unique_ptr<QMimeData> pasteboard(const Entries &entries)
{
    auto data = std::make_unique<QMimeData>();
    for (const auto &[type, bytes] : entries)
        data->setData(type, bytes);
    return data;
}

// A request in words, for tables: "image WxH", "promise", or the remote address.
struct Described {
    QStringList sources;
    QStringList files;
    std::optional<QString> title;
    std::optional<QString> link;
    bool operator==(const Described &) const = default;
};

inline std::ostream &operator<<(std::ostream &out, const Described &d)
{
    out << "sources [" << d.sources.join(QStringLiteral(", ")).toStdString() << "] files ["
        << d.files.join(QStringLiteral(", ")).toStdString() << "] title "
        << (d.title ? "\"" + d.title->toStdString() + "\"" : std::string("none")) << " link "
        << (d.link ? d.link->toStdString() : std::string("none"));
    return out;
}

// The picture resolving a pasted one gives: the first of its data that decodes more than 2 pixels wide.
inline QSize pastedSize(const ImageIntake::PastedPicture &pasted)
{
    for (const QByteArray &bytes : pasted.candidates) {
        if (const std::optional<QImage> image = PictureDecoder::decode(bytes); image && image->width() > 2)
            return image->size();
    }
    return {};
}

inline Described describe(const ImageIntake::Request &request)
{
    Described d;
    for (const ImageIntake::Source &source : request.sources) {
        if (const QImage *image = std::get_if<QImage>(&source))
            d.sources << QStringLiteral("image %1x%2").arg(image->width()).arg(image->height());
        else if (const auto *pasted = std::get_if<ImageIntake::PastedPicture>(&source))
            d.sources << QStringLiteral("pasted %1x%2").arg(pastedSize(*pasted).width()).arg(pastedSize(*pasted).height());
        else if (std::holds_alternative<std::shared_ptr<PromisedFile>>(source))
            d.sources << QStringLiteral("promise");
        else
            d.sources << std::get<QUrl>(source).toString();
    }
    for (const QUrl &file : request.files)
        d.files << file.toString();
    d.title = request.hints.title;
    if (request.hints.link)
        d.link = request.hints.link->toString();
    EXPECT_FALSE(request.hints.price.has_value()) << "a request never has a price";
    return d;
}

} // namespace IntakeTest
