#include "Support/Journal.h"
#include "Import/ImageIntake.h"
#include "Import/PictureDecoder.h"
#include "Platform/FileSystem.h"
#include "Support/FutureHandOff.h"
#include "Support/TextRules.h"

#include <QFileInfo>
#include <QFuture>
#include <QPointer>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

namespace ImageIntake {

namespace {

void deliver(QObject *context, const ResolveDone &done, std::optional<Result> result)
{
    QMetaObject::invokeMethod(
        context, [done, result = std::move(result)] { done(result); }, Qt::QueuedConnection);
}

// Decodes on a worker, then calls then on context's thread unless context is gone.
void decodeOffThread(QThreadPool *workers, QObject *context, std::function<std::optional<QImage>()> work,
                     std::function<void(std::optional<QImage>)> then)
{
    FutureHandOff::whenFinished(QtConcurrent::run(workers, std::move(work)), context, std::move(then));
}

// The received file has served its purpose once decoded.
std::optional<QImage> decodeReceived(const QString &path, const QString &folder)
{
    std::optional<QImage> image = PictureDecoder::decodeFile(path);
    if (!folder.isEmpty() && !FileSystem::removeAll(folder))
        Journal::note([&] { return QStringLiteral("dépôt non effacé : ") + folder; });
    return image;
}

// The first candidate that decodes, when it is more than 2 pixels wide.
std::optional<QImage> decodePasted(const QList<QByteArray> &candidates)
{
    for (const QByteArray &bytes : candidates) {
        if (std::optional<QImage> image = PictureDecoder::decode(bytes))
            return image->width() > 2 ? image : std::nullopt;
    }
    return std::nullopt;
}

// One resolve: the sources tried strictly one after the other.
struct Resolver : std::enable_shared_from_this<Resolver> {
    Request request;
    QPointer<QObject> context;
    ResolveDone done;
    Fetch fetch;
    QThreadPool *workers = nullptr;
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
        } else if (const auto *pasted = std::get_if<PastedPicture>(&source)) {
            tryPasted(*pasted);
        } else {
            tryRemote(std::get<QUrl>(source));
        }
    }

    void tryPasted(const PastedPicture &pasted)
    {
        auto self = shared_from_this();
        decodeOffThread(
            workers, context, [candidates = pasted.candidates] { return decodePasted(candidates); },
            [self](std::optional<QImage> image) {
                if (!image) {
                    self->tryNext();
                    return;
                }
                deliver(self->context, self->done, Result{*image, self->request.hints});
            });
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
                self->workers, self->context, [path = *file, folder] { return decodeReceived(path, folder); },
                [self, path = *file](std::optional<QImage> image) { self->promisedDecoded(path, image); });
        });
    }

    void promisedDecoded(const QString &path, const std::optional<QImage> &image)
    {
        if (!image) {
            tryNext();
            return;
        }
        Hints hints = request.hints;
        if (!hints.title) {
            QString name = QFileInfo(path).completeBaseName();
            name.replace(QLatin1Char('_'), QLatin1Char(' '));
            if (TextRules::looksLikeWords(name))
                hints.title = name;
        }
        deliver(context, done, Result{*image, hints});
    }

    void tryRemote(const QUrl &url)
    {
        if (!fetch) {
            tryNext();
            return;
        }
        auto self = shared_from_this();
        fetch(url, context, [self](std::optional<PageScraper::Fetched> fetched) {
            if (!fetched) {
                self->tryNext();
                return;
            }
            decodeOffThread(
                self->workers, self->context, [data = fetched->data] { return PictureDecoder::decode(data); },
                [self, fetched = *fetched](std::optional<QImage> image) {
                    self->fetchedDecoded(fetched, image);
                });
        });
    }

    void fetchedDecoded(const PageScraper::Fetched &fetched, const std::optional<QImage> &image)
    {
        if (!image) {
            tryNext();
            return;
        }
        Hints hints = request.hints;
        if (!hints.title)
            hints.title = fetched.title;
        if (!hints.link)
            hints.link = fetched.pageURL;
        if (!hints.price)
            hints.price = fetched.price;
        deliver(context, done, Result{*image, hints});
    }
};

} // namespace

Resolve resolver(Fetch fetch, QThreadPool &workers)
{
    return [fetch = std::move(fetch), pool = &workers](const Request &request, QObject *context, ResolveDone done) {
        resolve(request, context, std::move(done), fetch, *pool);
    };
}

void resolve(const Request &request, QObject *context, ResolveDone done, Fetch fetch, QThreadPool &workers)
{
    if (!context)
        return;
    auto resolver = std::make_shared<Resolver>();
    resolver->request = request;
    resolver->context = context;
    resolver->done = std::move(done);
    resolver->fetch = std::move(fetch);
    resolver->workers = &workers;
    resolver->tryNext();
}

} // namespace ImageIntake
