// The running application opens a list of the library only once its pictures were read on workers:
// the sheet keeps the open list meanwhile with the busy bubble, then shows the new one whole. The list
// the application opens on comes the same way, and what another machine changes meanwhile reaches it.
#include "../Model/ModelSamples.h"
#include "../Model/ListStoreFixture.h"
#include "Model/ListShelves.h"
#include "../Model/StorageProbe.h"
#include "LaunchedFixture.h"
#include "Model/ImageCache.h"
#include "Model/ListCoding.h"
#include "Views/Sheet/SheetScene.h"

#include <QBuffer>
#include <QDateTime>

namespace {

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

TEST_F(Launched, AListOfTheLibraryAppearsOnceItsPicturesAreRead)
{
    buildOn(WishList::makeNew());
    WishList other = WishList::makeNew();
    other.title = QStringLiteral("Liste de Noé");
    for (int i = 0; i < 4; ++i) {
        WishItem gift = ModelSamples::gift(
            QStringLiteral("00000000-0000-4000-8000-00000000010%1").arg(i).toLatin1().constData(),
            QStringLiteral("Jouet %1").arg(i));
        gift.imageFile = services->storage().saveImage(pictureBytes(300 + i, 200), QStringLiteral("png"));
        other.items.push_back(gift);
    }
    services->storage().files().save(other);
    finishLaunching();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window()));
    const QUuid first = store().list().id;

    std::vector<QString> events;
    QObject::connect(&store(), &ListStore::busyCountChanged,
                     [&](qint64 n) { events.push_back(QStringLiteral("busy %1").arg(n)); });
    bool whole = false;
    QObject::connect(&store(), &ListStore::listChanged, [&](const WishList &list) {
        events.push_back(QStringLiteral("list"));
        whole = std::all_of(list.items.begin(), list.items.end(), [&](const WishItem &gift) {
            return services->imageCache().contains(gift.imageFile);
        });
    });

    keeper().openList(other.id);
    EXPECT_EQ(store().list().id, first) << "the sheet keeps its list while the pictures are read";
    EXPECT_EQ(store().busyCount(), 1);
    ASSERT_TRUE(TestSupport::waitUntil([&] { return store().busyCount() == 0; }));
    EXPECT_EQ(store().list().id, other.id);
    EXPECT_TRUE(whole) << "the new list was shown before its pictures were read";
    EXPECT_EQ(events, (std::vector<QString>{QStringLiteral("busy 1"), QStringLiteral("list"),
                                            QStringLiteral("busy 0")}));
}

// The disk holds every write while a person edits and switches lists: the sheet shows the new list
// at once, the library and the open-list record already tell the switch, and the files follow in
// order once the disk answers.
TEST_F(Launched, ASwitchWhileTheDiskIsSlowShowsTheNewListAndWritesInOrder)
{
    WishList first = WishList::makeNew();
    first.title = QStringLiteral("Première");
    buildOn(first);
    WishList other = WishList::makeNew();
    other.title = QStringLiteral("Liste de Noé");
    services->storage().files().save(other);
    finishLaunching();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window()));
    Storage &storage = services->storage();
    storage.files().flush();
    const QString firstFile = storage.folders().listPath(first.id);
    const QByteArray firstBefore = fileBytes(firstFile);

    StorageProbe::WriterGate disk(storage);
    store().setText(ListStore::ListText::title, QStringLiteral("Première, changée"));
    keeper().openList(other.id);
    ASSERT_TRUE(TestSupport::waitUntil([&] { return store().list().id == other.id; }));
    EXPECT_EQ(store().busyCount(), 0);
    EXPECT_EQ(fileBytes(firstFile), firstBefore) << "nothing was written yet";
    EXPECT_EQ(storage.record().current(), other.id);
    QStringList titles;
    for (const ListShelves::Summary &summary : ListShelves::summaries(storage.files()))
        titles.append(summary.title);
    titles.sort();
    EXPECT_EQ(titles, (QStringList{QStringLiteral("Liste de Noé"), QStringLiteral("Première, changée")}));

    disk.release();
    storage.files().flush();
    EXPECT_EQ(ListCoding::decode(fileBytes(firstFile)).title, QStringLiteral("Première, changée"));
    app.reset();
    services = std::make_unique<Services>();
    EXPECT_EQ(openedAtLaunch(services->storage()).id, other.id);
}

// Another machine changes the open list while the launch's pictures are still being read, and the look
// that follows (the folder watcher's, or the window becoming active) sees it: the change reaches the sheet,
// taken in once the list has arrived, and stays on disk.
TEST_F(Launched, AChangeMadeElsewhereWhileTheLaunchArrivesReachesTheSheet)
{
    WishList first = WishList::makeNew();
    first.title = QStringLiteral("Ma liste");
    services = std::make_unique<Services>();
    Storage &storage = services->storage();
    WishItem doll = ModelSamples::gift("00000000-0000-4000-8000-000000000301", QStringLiteral("Poupée"));
    doll.imageFile = storage.saveImage(pictureBytes(320, 240), QStringLiteral("png"));
    first.items.push_back(doll);
    storage.files().save(first);
    storage.record().set(first.id);
    storage.files().flush();
    app = std::make_unique<Application>(*services);
    app->didFinishLaunching();
    ASSERT_GT(store().busyCount(), 0) << "the launch's pictures are read on the workers";

    WishList there = first;
    there.title = QStringLiteral("Ma liste, changée ailleurs");
    WishItem train = ModelSamples::gift("00000000-0000-4000-8000-000000000302", QStringLiteral("Train"));
    train.imageFile = storage.saveImage(pictureBytes(300, 200), QStringLiteral("png"));
    there.items.push_back(train);
    storage.files().flush();
    QFile file(storage.folders().listPath(first.id));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(ListCoding::encode(there));
    file.close();
    file.setFileTime(QDateTime::currentDateTime().addSecs(5), QFileDevice::FileModificationTime);
    keeper().syncFromDisk();
    ASSERT_GT(store().busyCount(), 0) << "the launch's list is still on its way";

    SheetScene &scene = app->sheet().scene();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window()));
    ASSERT_TRUE(TestSupport::waitUntil([&] { return store().busyCount() == 0 && scene.showsEveryGift(); }));
    keeper().syncFromDisk(); // the next look
    EXPECT_TRUE(TestSupport::waitUntil([&] {
        return store().list().title == there.title && store().busyCount() == 0 && scene.gift(train.id);
    })) << "the sheet shows " << store().list().title.toStdString() << " with " << store().list().items.size()
        << " gifts";
    storage.files().flush();
    EXPECT_EQ(ListCoding::decode(fileBytes(storage.folders().listPath(first.id))), store().list());
}
