#pragma once

#include "Import/Prices.h"

#include <QByteArray>
#include <QList>
#include <QLocale>
#include <QString>
#include <QUrl>
#include <functional>
#include <optional>

class QObject;

// What a gift needs from the web: pictures, names and prices read out of pages and HTML
// fragments, and what fetching a picture from an address gives.
namespace PageScraper {

// What a product page offers.
struct PageInfo {
    QList<QUrl> images; // absolute, best first, no duplicates, no logos or icons
    std::optional<QString> title;
    std::optional<QString> price; // already formatted for display

    bool operator==(const PageInfo &) const = default;
};

// What an HTML fragment put on the clipboard with a picture offers.
struct Fragment {
    QList<QUrl> imageURLs; // document order, each with a scheme
    std::optional<QString> alt;
    std::optional<QUrl> link; // first link to a page that is not itself a picture

    bool operator==(const Fragment &) const = default;
};

// A fetched picture, with the page it was found through.
struct Fetched {
    QByteArray data;
    std::optional<QString> title;
    std::optional<QString> price;
    std::optional<QUrl> pageURL; // the address asked for, when it was a page

    bool operator==(const Fetched &) const = default;
};

// Reading; pure functions, safe on any thread.
PageInfo parsePage(const QString &page, const QUrl &base, const QLocale &locale = QLocale());
Fragment parseFragment(const QString &html);
std::optional<QString> nameFromImageURL(const QUrl &url);
QString decodeEntities(const QString &text);

// True when data begins with the signature of a PNG, JPEG, GIF, WebP, ISO media (HEIC, AVIF…) or BMP file.
bool isImageData(const QByteArray &data);

using FetchDone = std::function<void(std::optional<Fetched>)>;
// Fetches the picture an address names, directly or through its product page (WebFetcher::fetchImage).
// Called on the GUI thread; done runs there later, unless context is gone by then (a null context
// guards nothing).
using Fetch = std::function<void(const QUrl &url, QObject *context, FetchDone done)>;

} // namespace PageScraper
