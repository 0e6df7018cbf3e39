// Any text through the page and fragment readers and the reference decoder: no crash, no hang.
#include "Import/PageScraper.h"
#include "Import/WebAddress.h"

#include <QString>
#include <QUrl>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    // The first byte picks how the rest becomes text: UTF-8, or raw UTF-16 with lone surrogates.
    const auto *bytes = reinterpret_cast<const char *>(data + 1);
    const qsizetype length = qsizetype(size - 1);
    const QString text = (data[0] & 1) ? QString(reinterpret_cast<const QChar *>(bytes), length / 2)
                                       : QString::fromUtf8(bytes, length);
    static const QUrl base(QStringLiteral("https://shop.example/jouets/poupee.html?ref=1"));
    static const QLocale french(QLocale::French, QLocale::France);

    const PageScraper::PageInfo info = PageScraper::parsePage(text, base, french);
    for (const QUrl &url : info.images)
        PageScraper::nameFromImageURL(url);
    const PageScraper::Fragment fragment = PageScraper::parseFragment(text);
    for (const QUrl &url : fragment.imageURLs) {
        PageScraper::nameFromImageURL(url);
        WebAddress::decodeDataURL(url);
    }
    PageScraper::decodeEntities(text);
    PageScraper::formatPrice(text, QStringLiteral("EUR"), french);
    WebAddress::decodeDataURL(QUrl(QStringLiteral("data:image/png;base64,") + text));
    PageScraper::isImageData(QByteArray(bytes, length));
    return 0;
}
