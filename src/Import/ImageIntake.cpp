#include "Import/ImageIntake.h"

#include "Import/PictureDecoder.h"
#include "Support/TextRules.h"
#include "Platform/DirectSaveReceiver.h"
#include "Platform/MozPromiseReceiver.h"
#include "Platform/Pasteboard.h"

#include <QDir>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QMimeData>
#include <QMimeDatabase>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

namespace ImageIntake {

namespace {

constexpr qsizetype wandFileLimit = 5;

const QStringList &pictureExtensions()
{
    static const QStringList list{QStringLiteral("jpg"),  QStringLiteral("jpeg"), QStringLiteral("png"),
                                  QStringLiteral("gif"),  QStringLiteral("webp"), QStringLiteral("heic"),
                                  QStringLiteral("avif"), QStringLiteral("bmp"),  QStringLiteral("tif"),
                                  QStringLiteral("tiff")};
    return list;
}

bool isWebScheme(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

// The extension of the address's last path component, lower-cased, without its dot.
QString pathExtension(const QUrl &url)
{
    QString path = url.path();
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    const QString last = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    const qsizetype dot = last.lastIndexOf(QLatin1Char('.'));
    return dot > 0 ? last.mid(dot + 1).toLower() : QString();
}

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

std::optional<QImage> pastedImage(const QMimeData *pasteboard)
{
    for (const QString &type : Pasteboard::imageDataTypes()) {
        const QByteArray bytes = Pasteboard::bytes(pasteboard, type);
        if (bytes.isEmpty())
            continue;
        if (std::optional<QImage> image = PictureDecoder::decode(bytes))
            return image;
    }
    return std::nullopt;
}

// The drag source's promise, when it holds a file that may be a picture.
std::shared_ptr<PromiseReceiver> promiseReceiver(const QMimeData *pasteboard)
{
    QString proposedName;
    std::function<std::shared_ptr<PromiseReceiver>()> make;
    if (Pasteboard::has(pasteboard, Pasteboard::directSaveType)) {
        const QByteArray bytes =
            Pasteboard::bytes(pasteboard, QString::fromLatin1(Pasteboard::directSaveBytesType));
        if (bytes.isEmpty())
            return nullptr;
        for (const QUrl &url : Pasteboard::urls(pasteboard)) {
            if (isWebScheme(url) && !url.fileName().isEmpty()) {
                proposedName = url.fileName();
                break;
            }
        }
        make = [bytes, &proposedName] { return std::make_shared<DirectSaveReceiver>(bytes, proposedName); };
    } else if (Pasteboard::has(pasteboard, Pasteboard::mozPromiseURLType)) {
        const QString text =
            Pasteboard::string(pasteboard, QString::fromLatin1(Pasteboard::mozPromiseURLType))
                .value_or(QString())
                .section(QLatin1Char('\n'), 0, 0)
                .trimmed();
        const QUrl url(text, QUrl::TolerantMode);
        if (!url.isValid() || url.isEmpty())
            return nullptr;
        proposedName = Pasteboard::string(pasteboard, QString::fromLatin1(Pasteboard::mozPromiseNameType))
                           .value_or(QString());
        proposedName = proposedName.section(QLatin1Char('\n'), 0, 0).trimmed();
        if (proposedName.isEmpty())
            proposedName = url.fileName();
        make = [url, &proposedName] { return std::make_shared<MozPromiseReceiver>(url, proposedName); };
    } else {
        return nullptr;
    }
    // Its one file type comes from the proposed name; a promise without a known type may be a picture.
    const std::optional<QMimeType> type = typeOfName(proposedName);
    if (type && !isImageType(*type))
        return nullptr;
    return make();
}

void deliver(QObject *context, const ResolveDone &done, std::optional<Result> result)
{
    QMetaObject::invokeMethod(
        context, [done, result = std::move(result)] { done(result); }, Qt::QueuedConnection);
}

// Decodes on a worker, then calls then on context's thread unless context is gone.
void decodeOffThread(QObject *context, std::function<std::optional<QImage>()> work,
                     std::function<void(std::optional<QImage>)> then)
{
    using Watcher = QFutureWatcher<std::optional<QImage>>;
    auto *watcher = new Watcher(context);
    QObject::connect(watcher, &Watcher::finished, context, [watcher, then = std::move(then)] {
        const std::optional<QImage> image = watcher->result();
        watcher->deleteLater();
        then(image);
    });
    watcher->setFuture(QtConcurrent::run(std::move(work)));
}

// One resolve: the sources tried strictly one after the other.
struct Resolver : std::enable_shared_from_this<Resolver> {
    Request request;
    QPointer<QObject> context;
    ResolveDone done;
    Fetch fetch;
    std::size_t next = 0;

    void tryNext()
    {
        if (!context)
            return;
        if (next >= request.sources.size()) {
            deliver(context, done, std::nullopt);
            return;
        }
        const Source &source = request.sources[next++];
        if (const QImage *image = std::get_if<QImage>(&source)) {
            if (image->isNull()) {
                tryNext();
                return;
            }
            deliver(context, done, Result{*image, request.hints});
        } else if (const auto *promised = std::get_if<std::shared_ptr<PromisedFile>>(&source)) {
            tryPromise(*promised);
        } else {
            tryRemote(std::get<QUrl>(source));
        }
    }

    void tryPromise(const std::shared_ptr<PromisedFile> &promised)
    {
        if (!promised) {
            tryNext();
            return;
        }
        auto self = shared_from_this();
        promised->value(context, [self, folder = promised->folder()](const std::optional<QString> &file) {
            if (!file) {
                self->tryNext();
                return;
            }
            decodeOffThread(
                self->context,
                [path = *file, folder] {
                    std::optional<QImage> image = PictureDecoder::decodeFile(path);
                    // The received file has served its purpose.
                    if (!folder.isEmpty())
                        QDir(folder).removeRecursively();
                    return image;
                },
                [self, path = *file](std::optional<QImage> image) {
                    if (!image) {
                        self->tryNext();
                        return;
                    }
                    Hints hints = self->request.hints;
                    if (!hints.title) {
                        QString name = QFileInfo(path).completeBaseName();
                        name.replace(QLatin1Char('_'), QLatin1Char(' '));
                        if (TextRules::looksLikeWords(name))
                            hints.title = name;
                    }
                    deliver(self->context, self->done, Result{*image, hints});
                });
        });
    }

    void tryRemote(const QUrl &url)
    {
        auto self = shared_from_this();
        fetch(url, context, [self](std::optional<PageScraper::Fetched> fetched) {
            if (!fetched) {
                self->tryNext();
                return;
            }
            decodeOffThread(
                self->context, [data = fetched->data] { return PictureDecoder::decode(data); },
                [self, fetched = *fetched](std::optional<QImage> image) {
                    if (!image) {
                        self->tryNext();
                        return;
                    }
                    Hints hints = self->request.hints;
                    if (!hints.title)
                        hints.title = fetched.title;
                    if (!hints.link)
                        hints.link = fetched.pageURL;
                    if (!hints.price)
                        hints.price = fetched.price;
                    deliver(self->context, self->done, Result{*image, hints});
                });
        });
    }
};

} // namespace

const QStringList &acceptedDragTypes()
{
    static const QStringList types = [] {
        QStringList list = Pasteboard::imageDataTypes();
        list << QString::fromLatin1(Pasteboard::uriListType)
             << QString::fromLatin1(Pasteboard::gnomeCopiedFilesType);
        for (const QString &type : Pasteboard::urlTypes()) {
            if (!list.contains(type))
                list << type;
        }
        list << QString::fromLatin1(Pasteboard::htmlType) << QString::fromLatin1(Pasteboard::plainTextType)
             << QString::fromLatin1(Pasteboard::plainTextUtf8Type);
        list << Pasteboard::promiseTypes();
        return list;
    }();
    return types;
}

bool isImageFileName(const QString &name)
{
    const std::optional<QMimeType> type = typeOfName(name);
    return type && isImageType(*type);
}

QList<QUrl> imageFileURLs(const QMimeData *pasteboard)
{
    QList<QUrl> images;
    for (const QUrl &url : Pasteboard::fileURLs(pasteboard)) {
        if (isImageFileName(QFileInfo(url.toLocalFile()).fileName()))
            images.append(url);
    }
    return images;
}

std::optional<QUrl> webURL(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.contains(QLatin1Char(' ')) || trimmed.contains(QLatin1Char('\n')))
        return std::nullopt;
    const QUrl url(trimmed, QUrl::TolerantMode);
    if (!url.isValid() || !isWebScheme(url) || url.host().isEmpty())
        return std::nullopt;
    return url;
}

bool canAccept(const QMimeData *pasteboard)
{
    if (!pasteboard)
        return false;
    if (!Pasteboard::fileURLs(pasteboard).isEmpty())
        return !imageFileURLs(pasteboard).isEmpty();
    const QStringList types = pasteboard->formats();
    auto holdsAny = [&types](const QStringList &wanted) {
        return std::any_of(wanted.begin(), wanted.end(),
                           [&types](const QString &t) { return types.contains(t); });
    };
    if (holdsAny(Pasteboard::imageDataTypes()) || holdsAny(Pasteboard::promiseTypes()) ||
        holdsAny(Pasteboard::urlTypes()) || types.contains(QString::fromLatin1(Pasteboard::htmlType)))
        return true;
    if (Pasteboard::hasPlainText(pasteboard)) {
        const std::optional<QString> text = Pasteboard::plainText(pasteboard);
        return text && webURL(*text).has_value();
    }
    return false;
}

std::optional<Request> request(const QMimeData *pasteboard, bool allowPromises, bool imagesOnly)
{
    if (!pasteboard || Pasteboard::has(pasteboard, Pasteboard::passwordHintType))
        return std::nullopt;
    Request made;
    Hints &hints = made.hints;

    if (const std::optional<QString> name = Pasteboard::urlName(pasteboard)) {
        const QString trimmed = name->trimmed();
        if (!trimmed.isEmpty())
            hints.title = trimmed;
    }

    if (!Pasteboard::fileURLs(pasteboard).isEmpty()) {
        made.files = imageFileURLs(pasteboard);
        if (made.files.isEmpty() || (imagesOnly && made.files.size() > wandFileLimit))
            return std::nullopt;
        return made;
    }

    if (Pasteboard::hasAny(pasteboard, Pasteboard::imageDataTypes())) {
        if (std::optional<QImage> image = pastedImage(pasteboard); image && image->width() > 2)
            made.sources.emplace_back(*image);
    }

    if (allowPromises && made.sources.empty()) {
        if (std::shared_ptr<PromiseReceiver> receiver = promiseReceiver(pasteboard))
            made.sources.emplace_back(PromisedFile::start(std::move(receiver)));
    }

    if (imagesOnly && made.sources.empty())
        return std::nullopt;

    QList<QUrl> candidates;
    if (const std::optional<QString> html =
            Pasteboard::string(pasteboard, QString::fromLatin1(Pasteboard::htmlType))) {
        const PageScraper::Fragment fragment = PageScraper::parseFragment(*html);
        candidates << fragment.imageURLs;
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
    }

    for (const QUrl &url : Pasteboard::urls(pasteboard)) {
        if (isWebScheme(url))
            candidates.append(url);
    }

    if (const std::optional<QString> text = Pasteboard::plainText(pasteboard)) {
        if (std::optional<QUrl> url = webURL(*text))
            candidates.append(*url);
    }

    if (!hints.link) {
        for (const QUrl &candidate : std::as_const(candidates)) {
            if (!pictureExtensions().contains(pathExtension(candidate)) &&
                candidate.scheme() != QLatin1String("data")) {
                hints.link = candidate;
                break;
            }
        }
    }

    if (!imagesOnly) {
        QList<QUrl> taken;
        for (const QUrl &candidate : std::as_const(candidates)) {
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

void resolve(const Request &request, QObject *context, ResolveDone done, Fetch fetch)
{
    if (!context)
        return;
    auto resolver = std::make_shared<Resolver>();
    resolver->request = request;
    resolver->context = context;
    resolver->done = std::move(done);
    resolver->fetch = fetch ? std::move(fetch) : Fetch(&PageScraper::fetchImage);
    resolver->tryNext();
}

} // namespace ImageIntake
