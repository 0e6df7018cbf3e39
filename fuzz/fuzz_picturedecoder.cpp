// Outside bytes through the bounded picture decoder, as pasted or fetched bytes (decode, probe) or as
// a dropped file (decodeFile): no crash, nothing over the size bound.
// Seeds: fuzz/corpus/fuzz_picturedecoder (tools/picture_seeds writes them); words:
// fuzz_picturedecoder.dict. The mutator mends the CRCs of PNG and MNG chunks, which random changes
// break and libpng refuses first.
#include "Import/PictureDecoder.h"
#include "PngChunks.h"

#include <QColorSpace>
#include <QGuiApplication>
#include <QHash>
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <sys/mman.h>
#include <unistd.h>

// dav1d (AVIF, behind libheif) keeps a few bytes of some broken streams; not ours to fix.
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libdav1d.so\n";
}

namespace {

// What libFuzzer counts beyond the decoder's own branches, which the libraries behind it do not have:
// what came out, and each kind of message the libraries wrote. Inputs that take the libraries somewhere
// new are then kept although the decoder's code ran the same way.
__attribute__((section("__libfuzzer_extra_counters"))) std::uint8_t outcomes[4096];

void count(const QByteArray &what)
{
    outcomes[qHash(what) % sizeof outcomes] = 1;
}

QtMessageHandler qtHandler = nullptr;

// A message's kind is its text without numbers; it is still written as Qt writes it.
void heard(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    QByteArray kind = message.toUtf8();
    kind.removeIf([](char c) { return c >= '0' && c <= '9'; });
    count("message " + kind);
    if (qtHandler)
        qtHandler(type, context, message);
}

void start()
{
    static int argc = 1;
    static char name[] = "fuzz_picturedecoder";
    static char *argv[] = {name, nullptr};
    new QGuiApplication(argc, argv);
    qtHandler = qInstallMessageHandler(heard);
}

// The input as a regular file, for decodeFile: a memory file reached through /proc.
const QString &inputFile(const std::uint8_t *data, std::size_t size)
{
    static const int fd = memfd_create("picture", MFD_CLOEXEC);
    static const QString path = QStringLiteral("/proc/self/fd/") + QString::number(fd);
    if (fd < 0 || ftruncate(fd, 0) != 0 || pwrite(fd, data, size, 0) != static_cast<ssize_t>(size))
        std::abort();
    return path;
}

void fail(const char *why)
{
    std::fprintf(stderr, "fuzz_picturedecoder: %s\n", why);
    std::abort();
}

QByteArray described(const std::optional<QImage> &image)
{
    if (!image)
        return "none";
    return "image " + QByteArray::number(image->format()) + ' ' + QByteArray::number(image->hasAlphaChannel()) + ' ' +
           QByteArray::number(image->colorSpace().isValid()) + ' ' +
           QByteArray::number(image->width() < PictureDecoder::maxSide) +
           QByteArray::number(image->height() < PictureDecoder::maxSide);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static const bool started = (start(), true);
    (void)started;

    // Each input takes one road, by the parity of its length: decoding twice would halve the runs.
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const std::optional<QImage> image =
        size % 2 == 0 ? PictureDecoder::decode(bytes) : PictureDecoder::decodeFile(inputFile(data, size));
    if (image && (image->isNull() || std::max(image->width(), image->height()) > PictureDecoder::maxSide))
        fail("a null or oversized picture");
    count("decode " + described(image));

    const std::optional<QSize> announced = PictureDecoder::probe(bytes);
    if (announced && announced->isValid() && std::max(announced->width(), announced->height()) > PictureDecoder::maxSide)
        fail("probe: an oversized answer");
    count("probe " + QByteArray::number(announced.has_value()) + QByteArray::number(announced && announced->isValid()));
    return 0;
}

extern "C" std::size_t LLVMFuzzerCustomMutator(std::uint8_t *data, std::size_t size, std::size_t maxSize,
                                               unsigned int seed)
{
    return PngChunks::mutate(data, size, maxSize, seed);
}
