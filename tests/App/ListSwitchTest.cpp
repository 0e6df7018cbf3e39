// The running application opens a list of the library only once its pictures were read on workers:
// the sheet keeps the open list meanwhile with the busy bubble, then shows the new one whole.
#include "../Model/ModelSamples.h"
#include "LaunchedFixture.h"
#include "Model/ImageCache.h"

#include <QBuffer>

namespace {

QByteArray pictureBytes(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(QColor(200, 40, 40));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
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
    services->storage().save(other);
    app->didFinishLaunching();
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

    store().openList(other.id);
    EXPECT_EQ(store().list().id, first) << "the sheet keeps its list while the pictures are read";
    EXPECT_EQ(store().busyCount(), 1);
    ASSERT_TRUE(TestSupport::waitUntil([&] { return store().busyCount() == 0; }));
    EXPECT_EQ(store().list().id, other.id);
    EXPECT_TRUE(whole) << "the new list was shown before its pictures were read";
    EXPECT_EQ(events, (std::vector<QString>{QStringLiteral("busy 1"), QStringLiteral("list"),
                                            QStringLiteral("busy 0")}));
}
