#include "Import/ImageIntake.h"

#include "Import/PictureDecoder.h"
#include "Import/WebAddress.h"
#include "Platform/DirectSaveReceiver.h"
#include "Platform/MozPromiseReceiver.h"
#include "Platform/Pasteboard.h"
#include "Support/TextRules.h"

#include <QFileInfo>
#include <QMimeData>
#include <QMimeDatabase>
#include <algorithm>

namespace ImageIntake {

namespace {

using Pasteboard::Snapshot;

constexpr qsizetype wandFileLimit = 5;

// The type a file name's extension names, when one claims it. Only the extension is looked up, and
// never one with control characters: a NUL sends Qt's glob tree lookup out of its cache file.
std::optional<QMimeType> typeOfName(const QString &name)
{
    const QString extension = QFileInfo(name).suffix();
    if (extension.isEmpty() || std::any_of(extension.begin(), extension.end(),
                                           [](QChar c) { return c.category() == QChar::Other_Control; }))
        return std::nullopt;
    const QMimeType type =
        QMimeDatabase().mimeTypeForFile(QStringLiteral("x.") + extension, QMimeDatabase::MatchExtension);
    if (!type.isValid() || type.isDefault())
        return std::nullopt;
    return type;
}

bool isImageType(const QMimeType &type)
{
    if (type.name().startsWith(QLatin1String("image/")))
        return true;
    const QStringList ancestors = type.allAncestors();
    return std::any_of(ancestors.begin(), ancestors.end(),
                       [](const QString &a) { return a.startsWith(QLatin1String("image/")); });
}

QList<QUrl> imageFiles(const Snapshot &pasteboard)
{
    QList<QUrl> images;
    for (const QUrl &url : Pasteboard::fileURLs(pasteboard)) {
        if (isImageFileName(QFileInfo(url.toLocalFile()).fileName()))
            images.append(url);
    }
    return images;
}

// The picture data from the first type whose header reads as a picture, with the later types' data
// should it not decode; none when that first picture is at most 2 pixels wide.
std::optional<PastedPicture> pastedUndecoded(const Snapshot &pasteboard)
{
    PastedPicture pasted;
    for (const QString &type : Pasteboard::imageDataTypes()) {
        const QByteArray bytes = pasteboard.bytes(type);
        if (bytes.isEmpty())
            continue;
        if (pasted.candidates.isEmpty()) {
            const std::optional<QSize> size = PictureDecoder::probe(bytes);
            if (!size)
                continue;
            if (size->isValid() && size->width() <= 2)
                return std::nullopt;
        }
        pasted.candidates.append(bytes);
    }
    if (pasted.candidates.isEmpty())
        return std::nullopt;
    return pasted;
}

std::optional<QImage> pastedImage(const Snapshot &pasteboard)
{
    for (const QString &type : Pasteboard::imageDataTypes()) {
        const QByteArray bytes = pasteboard.bytes(type);
        if (bytes.isEmpty())
            continue;
        if (std::optional<QImage> image = PictureDecoder::decode(bytes))
            return image;
    }
    return std::nullopt;
}

// What a Firefox promise needs from the intake's fetch: the bytes of the picture an address names.
MozPromiseReceiver::Fetch download(const Fetch &fetch)
{
    if (!fetch)
        return {};
    return [fetch](const QUrl &url, std::function<void(std::optional<QByteArray>)> done) {
        fetch(url, nullptr, [done = std::move(done)](std::optional<PageScraper::Fetched> fetched) {
            done(fetched ? std::optional(fetched->data) : std::nullopt);
        });
    };
}

// The first line of a promise type's text, trimmed.
QString firstLine(const Snapshot &pasteboard, const char *type)
{
    return Pasteboard::string(pasteboard, QString::fromLatin1(type))
        .value_or(QString())
        .section(QLatin1Char('\n'), 0, 0)
        .trimmed();
}

// The drag source's promise, when it holds a file that may be a picture.
std::shared_ptr<PromiseReceiver> promiseReceiver(const Snapshot &pasteboard, const Fetch &fetch)
{
    QString proposedName;
    std::function<std::shared_ptr<PromiseReceiver>()> make;
    if (pasteboard.has(Pasteboard::directSaveType)) {
        const QByteArray bytes = pasteboard.bytes(QString::fromLatin1(Pasteboard::directSaveBytesType));
        if (bytes.isEmpty())
            return nullptr;
        for (const QUrl &url : Pasteboard::urls(pasteboard)) {
            if (WebAddress::isWeb(url) && !url.fileName().isEmpty()) {
                proposedName = url.fileName();
                break;
            }
        }
        make = [bytes, &proposedName] { return std::make_shared<DirectSaveReceiver>(bytes, proposedName); };
    } else if (pasteboard.has(Pasteboard::mozPromiseURLType)) {
        const QUrl url(firstLine(pasteboard, Pasteboard::mozPromiseURLType), QUrl::TolerantMode);
        if (!url.isValid() || url.isEmpty())
            return nullptr;
        proposedName = firstLine(pasteboard, Pasteboard::mozPromiseNameType);
        if (proposedName.isEmpty())
            proposedName = url.fileName();
        make = [url, &proposedName, &fetch] {
            return std::make_shared<MozPromiseReceiver>(url, proposedName, download(fetch));
        };
    } else {
        return nullptr;
    }
    // Its one file type comes from the proposed name; a promise without a known type may be a picture.
    const std::optional<QMimeType> type = typeOfName(proposedName);
    if (type && !isImageType(*type))
        return nullptr;
    return make();
}

// The addresses of the HTML fragment's pictures; its alternative text or a picture's name becomes
// the title, its first link to a page the link.
QList<QUrl> readFragment(const QString &html, Hints &hints)
{
    const PageScraper::Fragment fragment = PageScraper::parseFragment(html);
    const bool altIsWords = fragment.alt && TextRules::looksLikeWords(*fragment.alt);
    if (altIsWords) {
        if (!fragment.imageURLs.isEmpty() || !hints.title)
            hints.title = *fragment.alt;
    } else if (!hints.title) {
        for (const QUrl &url : fragment.imageURLs) {
            if (std::optional<QString> name = PageScraper::nameFromImageURL(url)) {
                hints.title = *name;
                break;
            }
        }
    }
    hints.link = fragment.link;
    return fragment.imageURLs;
}

// Every address offered, in order: the fragment's pictures, the link types, then a plain-text address.
QList<QUrl> addressCandidates(const Snapshot &pasteboard, Hints &hints)
{
    QList<QUrl> candidates;
    if (const std::optional<QString> html =
            Pasteboard::string(pasteboard, QString::fromLatin1(Pasteboard::htmlType)))
        candidates << readFragment(*html, hints);
    for (const QUrl &url : Pasteboard::urls(pasteboard)) {
        if (WebAddress::isWeb(url))
            candidates.append(url);
    }
    if (const std::optional<QString> text = Pasteboard::plainText(pasteboard)) {
        if (std::optional<QUrl> url = webURL(*text))
            candidates.append(*url);
    }
    if (!hints.link) {
        for (const QUrl &candidate : std::as_const(candidates)) {
            if (!WebAddress::isPictureExtension(WebAddress::pathExtension(candidate)) &&
                candidate.scheme() != QLatin1String("data")) {
                hints.link = candidate;
                break;
            }
        }
    }
    return candidates;
}

// The sources of a pasteboard without files: its picture, else its promise, then its addresses.
std::optional<Request> sourcesRequest(const Snapshot &pasteboard, Request made, Options options,
                                      const Fetch &fetch)
{
    if (pasteboard.hasAny(Pasteboard::imageDataTypes())) {
        if (!options.testFlag(Option::decodeNow)) {
            if (std::optional<PastedPicture> pasted = pastedUndecoded(pasteboard))
                made.sources.emplace_back(std::move(*pasted));
        } else if (std::optional<QImage> image = pastedImage(pasteboard); image && image->width() > 2) {
            made.sources.emplace_back(*image);
        }
    }
    if (options.testFlag(Option::allowPromises) && made.sources.empty()) {
        if (std::shared_ptr<PromiseReceiver> receiver = promiseReceiver(pasteboard, fetch))
            made.sources.emplace_back(PromisedFile::start(std::move(receiver)));
    }
    const bool imagesOnly = options.testFlag(Option::imagesOnly);
    if (imagesOnly && made.sources.empty())
        return std::nullopt;

    const QList<QUrl> candidates = addressCandidates(pasteboard, made.hints);
    if (!imagesOnly) {
        QList<QUrl> taken;
        for (const QUrl &candidate : candidates) {
            if (taken.contains(candidate))
                continue;
            taken.append(candidate);
            made.sources.emplace_back(candidate);
        }
    }
    if (made.sources.empty())
        return std::nullopt;
    return made;
}

} // namespace

bool isImageFileName(const QString &name)
{
    const std::optional<QMimeType> type = typeOfName(name);
    return type && isImageType(*type);
}

std::optional<QUrl> webURL(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.contains(QLatin1Char(' ')) || trimmed.contains(QLatin1Char('\n')))
        return std::nullopt;
    const QUrl url(trimmed, QUrl::TolerantMode);
    if (!url.isValid() || !WebAddress::isWeb(url) || url.host().isEmpty())
        return std::nullopt;
    return url;
}

bool canAccept(const QMimeData *data)
{
    if (!data)
        return false;
    const Snapshot pasteboard(data);
    if (!Pasteboard::fileURLs(pasteboard).isEmpty())
        return !imageFiles(pasteboard).isEmpty();
    if (pasteboard.hasAny(Pasteboard::imageDataTypes()) || pasteboard.hasAny(Pasteboard::promiseTypes()) ||
        pasteboard.hasAny(Pasteboard::urlTypes()) || pasteboard.has(Pasteboard::htmlType))
        return true;
    if (Pasteboard::hasPlainText(pasteboard)) {
        const std::optional<QString> text = Pasteboard::plainText(pasteboard);
        return text && webURL(*text).has_value();
    }
    return false;
}

std::optional<Request> request(const QMimeData *data, Options options, const Fetch &fetch)
{
    const Snapshot pasteboard(data);
    if (!data || pasteboard.has(Pasteboard::passwordHintType))
        return std::nullopt;
    Request made;
    if (const std::optional<QString> name = Pasteboard::urlName(pasteboard)) {
        const QString trimmed = name->trimmed();
        if (!trimmed.isEmpty())
            made.hints.title = trimmed;
    }
    if (!Pasteboard::fileURLs(pasteboard).isEmpty()) {
        made.files = imageFiles(pasteboard);
        if (made.files.isEmpty() ||
            (options.testFlag(Option::imagesOnly) && made.files.size() > wandFileLimit))
            return std::nullopt;
        return made;
    }
    return sourcesRequest(pasteboard, std::move(made), options, fetch);
}

} // namespace ImageIntake
