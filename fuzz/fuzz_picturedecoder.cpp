// Outside bytes through the bounded picture decoder: no crash, nothing over the size bound.
#include "Import/PictureDecoder.h"

#include <QGuiApplication>
#include <cstdint>
#include <cstdlib>

// dav1d (AVIF, behind libheif) keeps a few bytes of some broken streams; not ours to fix.
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libdav1d.so\n";
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static int argc = 1;
    static char name[] = "fuzz_picturedecoder";
    static char *argv[] = {name, nullptr};
    static QGuiApplication *app = new QGuiApplication(argc, argv);
    (void)app;

    const auto image = PictureDecoder::decode(
        QByteArray::fromRawData(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size)));
    if (image && (image->isNull() || std::max(image->width(), image->height()) > PictureDecoder::maxSide))
        std::abort();
    return 0;
}
