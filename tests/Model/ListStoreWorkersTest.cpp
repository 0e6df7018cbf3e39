// The store's pictures read on worker threads: a list switch, dropped files and a pasted picture keep
// the order of what the person sees (busy bubble, toasts, sound, undo steps, selection).
#include "ListStoreFixture.h"
#include "TestSupport.h"

#include <QBuffer>
#include <QDir>
#include <QMimeData>
#include <QMutex>
#include <QThread>
#include <QThreadPool>

namespace {

// A store whose pictures are read on a pool of its own, every reader's thread recorded; the
// cut-out is answered by the test.
struct StoreWorkers : StoreFixture {
    // One cut-out request held back. Calling done answers it, so a test picks the moment, the
    // order and the outcome.
    struct Cut {
        QImage picture;
        std::function<void(const CutoutMaker::Outcome &)> done;
    };

    // Separate from the GUI thread, so a reader that runs on the test's own thread is told apart.
    QThreadPool pool;
    // Guards readerThreads, which the workers fill and the test reads.
    QMutex readersMutex;
    std::vector<QThread *> readerThreads;
    std::vector<Cut> cuts;
    std::vector<QString> events; // "busy N", "list", "selection", "fresh", "toast", "sound"
    QTemporaryDir files;

    // Covers the pictures the keeper reads for its lists; addImportParts does the same for
    // imported ones, so both leave their threads in one record.
    void addParts(ListKeeper::Parts &parts) override { parts.readPictures = readOnPool(); }

    void addStoreParts(ListStore::Parts &parts) override
    {
        // Fills both records: sounds for counting, and events for placing the sound among the
        // signals.
        parts.play = [this](ListStore::Sound sound) {
            sounds.push_back(sound);
            events.push_back(QStringLiteral("sound"));
        };
    }

    void addImportParts(PictureImport::Parts &parts) override
    {
        parts.readPictures = readOnPool();
        // Nothing is cut here. The request waits in cuts until the test answers it, and until then
        // it keeps the busy count up.
        parts.cutOut = [this](const QImage &picture, QObject *,
                                 std::function<void(const CutoutMaker::Outcome &)> done) {
            cuts.push_back({picture, std::move(done)});
        };
    }

    // Wraps the real worker reading, so the pictures are truly decoded on the pool and only the
    // thread is noted in addition.
    PictureReading::Read readOnPool()
    {
        return [this](PictureReading::Readers readers, QObject *context, std::function<void(QList<QImage>)> done) {
            // Taken by reference because each reader is replaced in place by its recording
            // version.
            for (auto &read : readers) {
                // The capture by value copies the original reader before the assignment. Captured
                // by reference, the new function would end up calling itself.
                read = [this, read] {
                    QMutexLocker lock(&readersMutex);
                    readerThreads.push_back(QThread::currentThread());
                    // Released before the decoding starts; held longer, it would make the workers
                    // read one after the other.
                    lock.unlock();
                    return read();
                };
            }
            PictureReading::onWorkers(&pool)(std::move(readers), context, std::move(done));
        };
    }

    // Needs an existing store, so tests call it after open(). What opening itself emits therefore
    // stays out of events.
    void record()
    {
        // The count goes into the text, so "busy 2" after "busy 1" shows one more piece of work,
        // and "busy 2" after "busy 3" one less.
        QObject::connect(store.get(), &ListStore::busyCountChanged,
                         [this](qint64 n) { events.push_back(QStringLiteral("busy %1").arg(n)); });
        for (const char *what : {"list", "selection", "fresh", "toast"}) {
            const QString name = QString::fromLatin1(what);
            // Captured by value, since name ends with this round of the loop while the connection
            // lives on.
            const auto note = [this, name] { events.push_back(name); };
            if (name == QLatin1String("list"))
                QObject::connect(store.get(), &ListStore::listChanged, note);
            else if (name == QLatin1String("selection"))
                QObject::connect(&store->sheet(), &SheetState::selectionChanged, note);
            else if (name == QLatin1String("fresh"))
                QObject::connect(&store->sheet(), &SheetState::freshIDsChanged, note);
            else
                QObject::connect(store.get(), &ListStore::toastChanged, note);
        }
    }

    // An empty record gives false, so a test in which nothing was read fails instead of passing
    // for lack of a culprit. It must be called on the GUI thread, which is the one it compares
    // with.
    bool readOnlyOnWorkers()
    {
        QMutexLocker lock(&readersMutex);
        return !readerThreads.empty() &&
               std::none_of(readerThreads.begin(), readerThreads.end(),
                            [](QThread *t) { return t == QThread::currentThread(); });
    }

    // A saved list of three gifts whose pictures are files of the images folder.
    WishList savedListWithPictures()
    {
        // A new id at each call, so a test can save two such lists and switch between them.
        WishList list = WishList::makeNew();
        list.title = QStringLiteral("Liste aux images");
        for (int i = 0; i < 3; ++i) {
            WishItem gift = ModelSamples::gift(
                QStringLiteral("00000000-0000-4000-8000-0000000000D%1").arg(i).toLatin1().constData(),
                QStringLiteral("Jouet %1").arg(i));
            // The widths 30, 31 and 32 make three different pictures. saveImage returns the name
            // under which the gift finds its file again.
            gift.imageFile = storage->saveImage(pictureBytes(30 + i, 20), QStringLiteral("png"));
            list.items.push_back(gift);
        }
        storage->files().save(list);
        return list;
    }

    // Checks with EXPECT because an ASSERT cannot be used in a function that returns a value. The
    // file is closed, and its content written out, when out goes away on return.
    QUrl file(const QString &name, const QByteArray &bytes)
    {
        const QString path = files.filePath(name);
        QFile out(path);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
        return QUrl::fromLocalFile(path);
    }

    // A count already at zero satisfies it too, so it proves something just after a request that
    // has raised the count.
    bool backIdle()
    {
        return TestSupport::waitUntil([this] { return store->busyCount() == 0; });
    }
};

} // namespace

TEST_F(StoreWorkers, AListSwitchAppearsWholeOnceItsPicturesAreRead)
{
    open(sampleList());
    const WishList other = savedListWithPictures();
    store->sheet().select(giftA());
    record();
    bool picturesReady = false;
    // Looks at the cache at the very moment the list is published. A check after the switch could
    // not tell whether the pictures came before or after the list.
    QObject::connect(store.get(), &ListStore::listChanged, [&](const WishList &list) {
        picturesReady = std::all_of(list.items.begin(), list.items.end(),
                                    [&](const WishItem &gift) { return images.contains(gift.imageFile); });
    });

    // Returns before the pictures are back: their delivery needs this thread's event loop, so the
    // checks that follow see the state in between.
    keeper->openList(other.id);
    // Nothing changes before the pictures are back, but the busy bubble shows.
    EXPECT_EQ(store->list().id, sampleList().id);
    EXPECT_EQ(store->sheet().selection(), giftA());
    EXPECT_EQ(events, (std::vector<QString>{QStringLiteral("busy 1")}));

    ASSERT_TRUE(backIdle());
    EXPECT_TRUE(readOnlyOnWorkers());
    EXPECT_TRUE(picturesReady) << "the sheet would read the pictures on the GUI thread";
    EXPECT_EQ(store->list(), other);
    EXPECT_EQ(storage->record().current(), other.id);
    EXPECT_EQ(journal.back(), QStringLiteral("liste ouverte"));
    // The fresh gifts and the selection are cleared before the list changes, so the new list is
    // not shown with the old one's state. The bubble goes last, once everything is in place.
    EXPECT_EQ(events, (std::vector<QString>{QStringLiteral("busy 1"), QStringLiteral("fresh"),
                                            QStringLiteral("selection"), QStringLiteral("list"),
                                            QStringLiteral("sound"), QStringLiteral("busy 0")}));
}

TEST_F(StoreWorkers, TheLastListAskedForWinsAndEditsMeanwhileAreSaved)
{
    open(sampleList());
    const WishList other = savedListWithPictures();
    WishList third = WishList::makeNew();
    third.title = QStringLiteral("Troisième");
    storage->files().save(third);

    keeper->openList(other.id);
    // Made while the other list is being read, so it still belongs to the sample list and must
    // reach that list's file.
    store->commit(QStringLiteral("Déplacer"), AnimationSpec::none(),
                  [](WishList &list) { list.items[0].center.x += 7; });
    const WishList edited = store->list();
    keeper->openList(third.id);
    ASSERT_TRUE(backIdle());
    EXPECT_EQ(store->list(), third);
    // The first target would have rustled as well, so a single sound shows that it was skipped.
    EXPECT_EQ(sounds, std::vector<ListStore::Sound>{ListStore::Sound::rustle}); // one switch only
    EXPECT_EQ(onDisk(edited.id), edited);

    // Asking for the open list again drops a switch still waiting.
    const WishList fourth = savedListWithPictures();
    keeper->openList(fourth.id);
    // The third list is already open, so this request starts no switch of its own. The sound count
    // stays at 1, and the bubble still has to come down.
    keeper->openList(third.id);
    ASSERT_TRUE(backIdle());
    EXPECT_EQ(store->list().id, third.id);
    EXPECT_EQ(sounds.size(), 1u);
}

TEST_F(StoreWorkers, DroppedFilesAreDecodedOnWorkersAndKeepTheirPlaces)
{
    open(sampleList());
    record();
    // The first file begins with a PNG signature followed by junk, so it passes for a picture by
    // its first bytes and fails when decoded. The other two differ in size, which later tells
    // their cut-outs apart.
    const QList<QUrl> urls{file(QStringLiteral("abime.png"), "\x89PNG\r\n\x1a\n but broken"),
                           file(QStringLiteral("petit_robot.png"), pictureBytes(24, 12)),
                           file(QStringLiteral("ours.jpg"), pictureBytes(10, 30, "JPEG"))};
    pictures->importFiles(urls, Point{300, 400}, ImageIntake::Hints{});
    EXPECT_EQ(events, (std::vector<QString>{QStringLiteral("busy 1")}));
    // Waiting for an idle store would not end here: two cut-outs stay unanswered and keep the
    // count at 2.
    ASSERT_TRUE(TestSupport::waitUntil([this] { return events.size() >= 5; }));
    EXPECT_TRUE(readOnlyOnWorkers());
    // Two pictures read: two cut-outs counted and the broken file told before the reading lets go
    // of the bubble.
    EXPECT_EQ(events, (std::vector<QString>{QStringLiteral("busy 1"), QStringLiteral("busy 2"),
                                            QStringLiteral("busy 3"), QStringLiteral("toast"),
                                            QStringLiteral("busy 2")}));
    // The cut-outs start one at a time, 350 ms apart: none at 349, the first at 350 and the second
    // at 700.
    advance(349);
    EXPECT_TRUE(cuts.empty());
    advance(1);
    ASSERT_EQ(cuts.size(), 1u);
    EXPECT_EQ(cuts[0].picture.size(), QSize(24, 12));
    advance(350);
    ASSERT_EQ(cuts.size(), 2u);
    EXPECT_EQ(cuts[1].picture.size(), QSize(10, 30));

    events.clear();
    // Answered out of order on purpose: the second picture comes back while the first is still
    // pending.
    cuts[1].done(prepared(QStringLiteral("ours-cut.png")));
    // The drop point (300, 400) moved by 56 on both axes. The place is this picture's own, even
    // though its cut-out is the first to be answered.
    EXPECT_EQ(store->list().items.back().center, (Point{356, 456}));
    EXPECT_EQ(store->sheet().selection(), std::nullopt);
    EXPECT_EQ(undo.undoText(), QStringLiteral("Ajouter un cadeau"));
    // One of the two pending cut-outs is done, so the count falls from 2 to 1, after the gift has
    // been published.
    EXPECT_EQ(events, (std::vector<QString>{QStringLiteral("fresh"), QStringLiteral("selection"),
                                            QStringLiteral("list"), QStringLiteral("busy 1")}));
    // A failed cut-out gives its place in the count back but adds no gift, so the undo stack keeps
    // the single step of the other picture.
    cuts[0].done(CutoutMaker::Failure{CutoutMaker::Failure::Kind::tooSmall, {}, 0});
    EXPECT_EQ(events.back(), QStringLiteral("busy 0"));
    EXPECT_EQ(undo.count(), 1);
}

TEST_F(StoreWorkers, APastedPictureIsDecodedByResolvingNotByTheRequest)
{
    open(sampleList());
    record();
    const auto pasted = std::make_unique<QMimeData>();
    pasted->setData(QStringLiteral("image/jpeg"), pictureBytes(64, 48, "JPEG"));
    // True means that the request was accepted, not that the picture could be decoded; the reading
    // is still to come.
    ASSERT_TRUE(pictures->importFrom(pasted.get(), std::nullopt, {}));
    EXPECT_EQ(events, (std::vector<QString>{QStringLiteral("busy 1")}));
    // No advance() here: unlike the first dropped file, a pasted picture reaches the cut-out
    // without the 350 ms wait.
    ASSERT_TRUE(TestSupport::waitUntil([this] { return !cuts.empty(); }));
    EXPECT_EQ(cuts[0].picture.size(), QSize(64, 48));
    cuts[0].done(prepared(QStringLiteral("colle.png")));
    // Three gifts in the sample list and the pasted one.
    EXPECT_EQ(store->list().items.size(), 4u);
    EXPECT_EQ(events.back(), QStringLiteral("busy 0"));

    // A header that reads but a body that does not: the usual toast, once.
    QImage noise(64, 48, QImage::Format_RGB32);
    // Noisy pixels compress badly, so the cut in the middle falls inside the picture data. A plain
    // image would shrink to a few bytes and leave little to lose.
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x)
            noise.setPixel(x, y, qRgb((x * 97 + y * 31) & 255, (x * y * 13) & 255, (x ^ y) * 5 & 255));
    QByteArray broken;
    QBuffer buffer(&broken);
    buffer.open(QIODevice::WriteOnly);
    noise.save(&buffer, "PNG");
    broken.truncate(broken.size() / 2); // the header reads, the picture does not
    // The same clipboard data still holds the good JPEG from above; it is emptied so that the
    // broken PNG is what gets read.
    pasted->setData(QStringLiteral("image/jpeg"), QByteArray());
    pasted->setData(QStringLiteral("image/png"), broken);
    events.clear();
    // Still accepted, because the failure appears when the body is decoded and not when the
    // request is made.
    ASSERT_TRUE(pictures->importFrom(pasted.get(), std::nullopt, {}));
    ASSERT_TRUE(backIdle());
    // The count goes from 1 to 0 without reaching 2: with no decoded picture, no cut-out is ever
    // counted.
    EXPECT_EQ(events, (std::vector<QString>{QStringLiteral("busy 1"), QStringLiteral("toast"),
                                            QStringLiteral("busy 0")}));
    EXPECT_EQ(store->toast()->text, QStringLiteral("Oups ! Je n'ai pas trouvé d'image à découper ici."));
}

// What shows the lists gets ready for another one before it is shown: the store waits for it with the
// busy bubble up, in the same order of events, and a later request drops the list it was readying.
TEST_F(StoreWorkers, AListSwitchWaitsForWhatShowsItToBeReady)
{
    open(sampleList());
    const WishList other = savedListWithPictures();
    WishList third = WishList::makeNew();
    third.title = QStringLiteral("Troisième");
    storage->files().save(third);
    // Keeps each list's id with the callback that declares it ready, in the order of the requests.
    std::vector<std::pair<QUuid, std::function<void()>>> readying;
    // Does not call done itself, which leaves the switch hanging until the test decides. The check
    // inside shows that the pictures are cached before the list is handed over for preparing.
    keeper->setPrepare([&](const WishList &list, std::function<void()> done) {
        if (list.id == other.id) {
            EXPECT_TRUE(std::all_of(list.items.begin(), list.items.end(),
                                    [&](const WishItem &gift) { return images.contains(gift.imageFile); }));
        }
        readying.emplace_back(list.id, std::move(done));
    });
    record();

    keeper->openList(other.id);
    ASSERT_TRUE(TestSupport::waitUntil([&] { return !readying.empty(); }));
    EXPECT_EQ(store->list().id, sampleList().id) << "shown before it was ready";
    EXPECT_EQ(events, (std::vector<QString>{QStringLiteral("busy 1")}));
    // The list is shown within this call, so the next lines check it without waiting.
    readying.front().second();
    EXPECT_EQ(store->list(), other);
    EXPECT_EQ(events, (std::vector<QString>{QStringLiteral("busy 1"), QStringLiteral("fresh"),
                                            QStringLiteral("selection"), QStringLiteral("list"),
                                            QStringLiteral("sound"), QStringLiteral("busy 0")}));

    // Asked for a third list while the first one is readied: only the third is shown.
    readying.clear();
    // The other list is open by now, so going back to the sample list is a real switch.
    keeper->openList(sampleList().id);
    ASSERT_TRUE(TestSupport::waitUntil([&] { return readying.size() == 1; }));
    keeper->openList(third.id);
    ASSERT_TRUE(TestSupport::waitUntil([&] { return readying.size() == 2; }));
    // The newer request is answered first and shows the third list. The late answer to the dropped
    // one must then change nothing, and the count must still end at 0.
    readying[1].second();
    readying[0].second();
    EXPECT_EQ(store->list().id, third.id);
    EXPECT_EQ(store->busyCount(), 0);
}

// ---- Lists shown without a switch: a change from elsewhere, the cloud folder, a restored backup --------

namespace {

// The store on a storage that can move into a cloud folder, its open list holding a gift whose picture
// is a real file nobody has read yet.
struct StoreWorkersShowing : StoreWorkers {
    WishItem pictured;

    // Replaces the storage before a store exists, so there is no keeper or store to take down
    // first.
    void SetUp() override
    {
        StoreWorkers::SetUp();
        const QString cloudRoot = folder.filePath(QStringLiteral("Nextcloud"));
        QDir().mkpath(cloudRoot);
        // Set before the storage is built, so that it starts in the local folder although a cloud
        // root is there.
        settings->setValue(QStringLiteral("synchroICloud"), false);
        Storage::Settings configuration;
        Storage::Parts storageParts;
        configuration.localFolder = folder.filePath(QStringLiteral("Hollyquill"));
        configuration.cloudRoot = cloudRoot;
        storageParts.settings = settings.get();
        storageParts.clock = std::make_shared<SystemClock>();
        storageParts.writer = &writer;
        storageParts.journal = [this](const QString &line) { note(line); };
        // The old storage goes away before the new one is built, so the two do not work on the
        // same writer and settings at once.
        storage.reset();
        storage = std::make_unique<Storage>(configuration, storageParts);
        pictured = ModelSamples::gift("00000000-0000-4000-8000-0000000000E1", QStringLiteral("Luge"));
        // Saved through the new storage, so the file lies in its images folder.
        pictured.imageFile = storage->saveImage(pictureBytes(40, 30), QStringLiteral("png"));
    }

    // Whether the pictured gift's picture was in the cache each time a list holding it was published.
    bool picturesReadyAtEachShow = true;
    // The flag can only go from true to false, so one early show is remembered even if later ones
    // are right. A list without the gift passes, and the tests check the final list separately.
    void watchShows()
    {
        QObject::connect(store.get(), &ListStore::listChanged, [this](const WishList &list) {
            const bool holds = std::any_of(list.items.begin(), list.items.end(),
                                           [&](const WishItem &gift) { return gift.id == pictured.id; });
            picturesReadyAtEachShow = picturesReadyAtEachShow && (!holds || images.contains(pictured.imageFile));
        });
    }
};

} // namespace

TEST_F(StoreWorkersShowing, AListChangedElsewhereAppearsOnceItsPicturesAreRead)
{
    open(sampleList());
    record();
    watchShows();
    WishList theirs = sampleList();
    theirs.items.push_back(pictured);
    // Lets the store's own write finish, since a late one would overwrite the file written below.
    storage->files().flush();
    QFile file(storage->folders().listPath(theirs.id));
    // Written past the storage, as another program or a synced folder would do it.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(ListCoding::encode(theirs));
    file.close();
    // The date is set after the first close, because writing out the buffered bytes would renew
    // it.
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // A fixed date in the past cannot coincide with that of the store's own save a moment ago.
    ASSERT_TRUE(file.setFileTime(QDateTime::fromSecsSinceEpoch(1600000000), QFileDevice::FileModificationTime));
    file.close();

    keeper->syncFromDisk();
    EXPECT_EQ(store->list(), sampleList()) << "shown before its pictures were read";
    ASSERT_TRUE(backIdle());
    EXPECT_TRUE(readOnlyOnWorkers());
    EXPECT_TRUE(images.contains(pictured.imageFile));
    EXPECT_TRUE(picturesReadyAtEachShow) << "the sheet would decode the new gift's picture on the GUI thread";
    EXPECT_EQ(store->list(), theirs);
    // Just the first and last events are fixed here: the bubble must surround whatever the merge
    // announces in between.
    EXPECT_EQ(events.front(), QStringLiteral("busy 1"));
    EXPECT_EQ(events.back(), QStringLiteral("busy 0"));
}

TEST_F(StoreWorkersShowing, TheCloudFolderSwitchShowsItsListOnceItsPicturesAreRead)
{
    WishList list = sampleList();
    // Part of the list before it is opened, so the switch has a picture to read for the list it
    // shows again.
    list.items.push_back(pictured);
    open(list);
    record();
    watchShows();

    keeper->setICloudSync(true);
    ASSERT_TRUE(backIdle());
    // Checked before the rest, because a refused switch would also end with an idle store and an
    // unchanged list.
    ASSERT_TRUE(storage->folders().isInCloud());
    EXPECT_TRUE(readOnlyOnWorkers());
    EXPECT_TRUE(images.contains(pictured.imageFile));
    EXPECT_TRUE(picturesReadyAtEachShow) << "the sheet would decode the list's pictures on the GUI thread";
    EXPECT_EQ(store->list(), list);
    EXPECT_EQ(events.front(), QStringLiteral("busy 1"));
    EXPECT_EQ(events.back(), QStringLiteral("busy 0"));
}

// The open list's picture was missing; a restored backup brings it back: it is read on a worker before
// the sheet is told to draw again.
TEST_F(StoreWorkersShowing, ARestoredPictureIsReadBeforeTheSheetDrawsAgain)
{
    const QByteArray bytes = pictureBytes(40, 30);
    // Removes the file that SetUp saved, so the list opens on a gift without its picture.
    QFile::remove(storage->folders().images() + '/' + pictured.imageFile);
    WishList list = sampleList();
    list.items.push_back(pictured);
    open(list);
    // The reading finds no file, and its result puts the name among the missing pictures, as a
    // failed display would.
    images.insertRead(pictured.imageFile, images.fullReader(pictured.imageFile)());
    ASSERT_TRUE(images.missing().contains(pictured.imageFile));
    QTemporaryDir backup;
    // Same id but another title: the list must come out unchanged below, so the backup's copy may
    // not replace the open one.
    WishList older = list;
    older.title = QStringLiteral("Avant");
    QDir().mkpath(backup.filePath(QStringLiteral("listes")));
    QDir().mkpath(backup.filePath(QStringLiteral("Découpages")));
    // The backup has the folders the restore expects: lists under "listes", pictures under
    // "Découpages".
    for (const auto &[name, content] : {std::pair{QStringLiteral("listes/") + ListCoding::uuidText(older.id) +
                                                      QStringLiteral(".json"),
                                                  ListCoding::encode(older)},
                                        std::pair{QStringLiteral("Découpages/") + pictured.imageFile, bytes}}) {
        QFile file(backup.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    record();
    bool cachedWhenRedrawn = false;
    // Sampled inside the signal, so it tells whether the picture was cached when the redraw was
    // asked for. A later signal overwrites the answer.
    QObject::connect(store.get(), &ListStore::imagesChanged,
                     [&] { cachedWhenRedrawn = images.contains(pictured.imageFile); });

    keeper->restoreBackup(backup.path());
    ASSERT_TRUE(TestSupport::waitUntil([&] { return cachedWhenRedrawn; }));
    ASSERT_TRUE(backIdle());
    EXPECT_TRUE(readOnlyOnWorkers());
    EXPECT_EQ(store->list(), list);
    // Searched for rather than expected in front, as the place of the bubble among the restore's
    // other events is left open.
    EXPECT_NE(std::find(events.begin(), events.end(), QStringLiteral("busy 1")), events.end());
    EXPECT_EQ(events.back(), QStringLiteral("busy 0"));
}
