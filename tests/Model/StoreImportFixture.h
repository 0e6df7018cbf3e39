/*
 * Lets a test drive a picture import by hand. Each request to resolve or cut out is queued with
 * its callback, and goes no further until the test calls that entry's done. With realCutOut set,
 * only the resolving is queued.
 */
#pragma once

// The store's import with the intake and the cut-out answered by the test, or the real cut-out.
#include "ListStoreFixture.h"
#include "Model/ImageCache.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>

using ImageIntake::Hints;
using ImageIntake::Request;
using ImageIntake::Result;

const QString lookingFailed = QStringLiteral("Oups ! Je n'ai pas trouvé d'image à découper ici.");
const QString cuttingFailed = QStringLiteral("Cette image ne veut pas se laisser découper 😕");

struct StoreImport : StoreFixture {
    struct Cut {
        QImage picture;
        // The scheduler's time when the cut-out was requested, so a test can check how long the
        // import waited.
        Scheduler::Duration at;
        std::function<void(const CutoutMaker::Outcome &)> done;
    };
    struct Resolving {
        Request request;
        ImageIntake::ResolveDone done;
    };

    QTemporaryDir files;
    std::vector<Cut> cuts;
    std::vector<Resolving> resolving;
    // The folder is looked up through storage at each call, so the cache follows a storage
    // replaced during the test.
    ImageCache cache{
        {.imagesFolder = [this] { return storage->folders().images(); }, .read = PictureReading::atOnce()}};
    // Read when addImportParts runs; a later change leaves parts already filled in as they were.
    bool realCutOut = false;

    void addParts(ListKeeper::Parts &parts) override { parts.images = &cache; }

    void addImportParts(PictureImport::Parts &parts) override
    {
        parts.resolve = [this](const Request &request, QObject *, ImageIntake::ResolveDone done) {
            resolving.push_back({request, std::move(done)});
        };
        if (!realCutOut) {
            parts.cutOut = [this](const QImage &picture, QObject *,
                                  std::function<void(const CutoutMaker::Outcome &)> done) {
                cuts.push_back({picture, scheduler->now(), std::move(done)});
            };
        }
    }

    // The file closes on return, so its bytes are written before the caller uses the URL; a
    // repeated name overwrites the earlier file.
    QUrl file(const QString &name, const QByteArray &bytes)
    {
        const QString path = files.filePath(name);
        QFile out(path);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
        return QUrl::fromLocalFile(path);
    }

    bool showing(const QString &text) const { return store->toast() && store->toast()->text == text; }

    // Needs at least one gift in the list.
    const WishItem &lastGift() const { return store->list().items.back(); }
};

// The real cut-out into the store's storage.
struct StoreImportCutting : StoreImport {
    StoreImportCutting() { realCutOut = true; }
};
