// What a drag costs while it hovers the sheet (asked on every move), what reading a copied picture
// costs the GUI thread when it is dropped or pasted, and what the decoder spends on a BMP of 102 bytes
// announcing 8 × 6 000 000 pixels.
#include "Import/ImageIntake.h"
#include "Import/PictureDecoder.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QMimeData>
#include <benchmark/benchmark.h>

namespace {

// Times the import code on made-up payloads: the acceptance test on a browser drag and on file
// lists, the request on a copied PNG, and the decoder on a file from disk. Payloads are built
// once, before each loop, so only the call itself is measured. The picture and the HTML fragment
// stand in for what a browser puts on the clipboard.
QByteArray picture(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        // Format_RGB32 stores 32 bits a pixel, which is what makes this cast to QRgb valid.
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < width; ++x)
            line[x] = qRgb(x * 255 / width, y * 255 / height, (x ^ y) & 0xFF);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

const QByteArray fragment =
    "<meta charset='utf-8'><a href=\"https://shop.example/p/42\">"
    "<img src=\"https://cdn.example/img/robot_danseur.jpg\" alt=\"Robot qui danse\"></a>";

// One picture address in four formats and no image bytes, so there are only texts to judge from.
void browserDrag(QMimeData &data)
{
    data.setData(QStringLiteral("text/uri-list"), "https://cdn.example/img/robot_danseur.jpg\r\n");
    data.setData(QStringLiteral("text/x-moz-url"), "https://cdn.example/img/robot_danseur.jpg\nRobot");
    data.setData(QStringLiteral("text/html"), fragment);
    data.setData(QStringLiteral("text/plain"), "https://cdn.example/img/robot_danseur.jpg");
}

void BM_CanAcceptBrowserDrag(benchmark::State &state)
{
    QMimeData data;
    browserDrag(data);
    for (auto _ : state)
        benchmark::DoNotOptimize(ImageIntake::canAccept(&data));
}
BENCHMARK(BM_CanAcceptBrowserDrag);

void BM_CanAcceptFileDrag(benchmark::State &state)
{
    QByteArray list;
    // One address a line, each ended by CRLF as text/uri-list requires.
    for (int i = 0; i < state.range(0); ++i)
        list += "file:///home/lea/Images/vacances/photo_" + QByteArray::number(i) + ".jpg\r\n";
    QMimeData data;
    data.setData(QStringLiteral("text/uri-list"), list);
    for (auto _ : state)
        benchmark::DoNotOptimize(ImageIntake::canAccept(&data));
}
// One file against fifty shows whether the cost grows with the length of the list.
BENCHMARK(BM_CanAcceptFileDrag)->Arg(1)->Arg(50);

void BM_RequestCopiedPicture(benchmark::State &state)
{
    QMimeData data;
    // Width by three quarters: 800 gives 800 × 600, 3000 gives 3000 × 2250.
    data.setData(QStringLiteral("image/png"), picture(int(state.range(0)), int(state.range(0)) * 3 / 4));
    data.setData(QStringLiteral("text/html"), fragment);
    for (auto _ : state)
        benchmark::DoNotOptimize(ImageIntake::request(&data, ImageIntake::Option::imagesOnly));
}
BENCHMARK(BM_RequestCopiedPicture)->Arg(800)->Arg(3000)->Unit(benchmark::kMillisecond);

} // namespace

namespace {

// Two rows given of the 6 000 000 announced (the fuzz seed).
void BM_DecodeRowsMadeUp(benchmark::State &state)
{
    QFile seed(QStringLiteral(HOLLYQUILL_PICTURE_SEEDS "/rows-made-up.bmp"));
    // SkipWithError does not leave the function, hence the return before anything is read.
    if (!seed.open(QIODevice::ReadOnly)) {
        state.SkipWithError("no seed");
        return;
    }
    const QByteArray bytes = seed.readAll();
    for (auto _ : state)
        benchmark::DoNotOptimize(PictureDecoder::decode(bytes));
}
BENCHMARK(BM_DecodeRowsMadeUp)->Unit(benchmark::kMillisecond);

} // namespace
