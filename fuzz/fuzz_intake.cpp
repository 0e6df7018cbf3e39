// Any pasteboard through the drop and paste readers: no crash, no hang, and a request is never
// empty or mixed.
#include "Import/ImageIntake.h"
#include "Platform/Pasteboard.h"

#include <QGuiApplication>
#include <QMimeData>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <fuzzer/FuzzedDataProvider.h>

extern "C" const char *__lsan_default_suppressions()
{
    // LeakSanitizer asks for this text by the function's name. Leaks with libdav1d in their stack
    // are passed over; others are still reported.
    return "leak:libdav1d.so\n";
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // QGuiApplication keeps references to argc and argv, so they must live as long as it does,
    // hence static.
    static int argc = 1;
    static char name[] = "fuzz_intake";
    static char *argv[] = {name, nullptr};
    // Made at the first input and shared by the later ones. It is never deleted, and the static
    // pointer keeps it reachable for the leak check.
    static QGuiApplication *app = new QGuiApplication(argc, argv);
    (void)app;

    static const std::array<const char *, 14> types{"text/uri-list",
                                                    "x-special/gnome-copied-files",
                                                    "text/x-moz-url",
                                                    "_NETSCAPE_URL",
                                                    "text/html",
                                                    "text/plain",
                                                    "text/plain;charset=utf-8",
                                                    "image/png",
                                                    "image/gif",
                                                    "image/bmp",
                                                    "XdndDirectSave0",
                                                    "application/octet-stream",
                                                    "application/x-moz-file-promise-url",
                                                    "x-kde-passwordManagerHint"};
    // The order of the draws below is the format of the corpus: adding or moving one changes what
    // saved inputs mean.
    FuzzedDataProvider provider(data, size);
    const bool imagesOnly = provider.ConsumeBool();
    const bool decodeNow = provider.ConsumeBool();
    QMimeData pasteboard;
    const int entries = provider.ConsumeIntegralInRange(0, 6);
    // Stops early when the input runs out, as an exhausted provider would only go on giving empty
    // entries. A type drawn twice keeps its later data.
    for (int i = 0; i < entries && provider.remaining_bytes() > 0; ++i) {
        const char *type = types[provider.ConsumeIntegralInRange<std::size_t>(0, types.size() - 1)];
        const std::string bytes = provider.ConsumeRandomLengthString(4096);
        pasteboard.setData(QString::fromLatin1(type), QByteArray(bytes.data(), qsizetype(bytes.size())));
    }
    const std::string rest = provider.ConsumeRemainingBytesAsString();
    // What the entries left over goes straight to the text decoder, past the pasteboard.
    Pasteboard::decodeText(QByteArray(rest.data(), qsizetype(rest.size())));

    ImageIntake::canAccept(&pasteboard);
    // Promises start threads and downloads; the readers before them are what is fuzzed here.
    ImageIntake::Options options;
    options.setFlag(ImageIntake::Option::imagesOnly, imagesOnly);
    options.setFlag(ImageIntake::Option::decodeNow, decodeNow);
    const auto request = ImageIntake::request(&pasteboard, options);
    // The two sides are equal when both lists are empty or both are filled, and either aborts. Two
    // files and no sources give false == true, which passes.
    if (request && request->files.isEmpty() == request->sources.empty())
        std::abort();
    return 0;
}
