#include "Views/Popovers/LibraryView.h"
#include "Model/ListShelves.h"

#include "../../Model/ListStoreFixture.h"
#include "../KeepRender.h"
#include "Model/ListCoding.h"
#include "Support/WorkerPool.h"
#include "TestSupport.h"
#include "Views/Popovers/LibraryPopover.h"
#include "Views/Popovers/LibraryRow.h"
#include "Views/Toolbar/ToolbarPopups.h"

#include <QApplication>
#include <QEnterEvent>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QThreadPool>
#include <QToolButton>
#include <cstdlib>

namespace {

// The library over a store on a temporary folder, in French, its popover closings and new lists counted.
struct LibraryFixture : StoreFixture {
    int closed = 0;
    int newLists = 0;
    std::unique_ptr<QThreadPool> readers = WorkerPool::makeReaders(); // before the view, which waits for it
    std::unique_ptr<LibraryView> view;
    QLocale previousLocale;
    QDateTime now = QDateTime::currentDateTime();

    void SetUp() override
    {
        StoreFixture::SetUp();
        previousLocale = QLocale();
        QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    }

    void TearDown() override
    {
        view.reset();
        QLocale::setDefault(previousLocale);
        StoreFixture::TearDown();
    }

    // A saved list, its file dated `age` seconds ago.
    WishList saved(const QString &title, int gifts, qint64 age, const char *idText)
    {
        WishList list = WishList::makeNew();
        list.id = ModelSamples::uuid(idText);
        list.title = title;
        for (int i = 0; i < gifts; ++i) {
            const QByteArray giftId = QUuid::createUuid().toString(QUuid::WithoutBraces).toLatin1();
            list.items.push_back(ModelSamples::gift(giftId.constData()));
            list.items.back().center = {100.0 + i, 100.0 + 10 * i};
        }
        storage->files().save(list);
        setAge(list.id, age);
        return list;
    }

    void setAge(const QUuid &id, qint64 age)
    {
        storage->files().flush();
        QFile file(storage->folders().listPath(id));
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(now.addSecs(-age), QFileDevice::FileModificationTime));
    }

    // What the library reads of the storage, as the application hands it.
    std::function<ListShelves()> shelves()
    {
        return [this] { return ListShelves::read(storage->files(), storage->kept()); };
    }

    // Shows the library over the store opened on `current` and waits for its rows and miniatures.
    void showLibrary(const WishList &current)
    {
        open(current);
        setAge(current.id, 0);
        view = std::make_unique<LibraryView>(*store, *keeper, shelves(), images, *readers,
                                             LibraryView::Actions{[this] { ++newLists; }, [this] { ++closed; }});
        view->show();
        waitForRows();
    }

    void waitForRows()
    {
        bool shown = false, filled = false;
        QObject::connect(view.get(), &LibraryView::rowsShown, view.get(), [&] { shown = true; },
                         Qt::SingleShotConnection);
        ASSERT_TRUE(TestSupport::waitUntil([&] { return shown; }));
        filled = view->miniaturesPending() == 0;
        QObject::connect(view.get(), &LibraryView::miniaturesShown, view.get(), [&] { filled = true; },
                         Qt::SingleShotConnection);
        ASSERT_TRUE(TestSupport::waitUntil([&] { return filled; }));
    }

    LibraryRow *row(const QUuid &id) const
    {
        for (LibraryRow *r : view->rows()) {
            if (r->summary().id == id)
                return r;
        }
        return nullptr;
    }

    static void hover(QWidget *widget)
    {
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QApplication::sendEvent(widget, &enter);
    }
};

const char *const ids[] = {"10000000-0000-4000-8000-000000000001", "10000000-0000-4000-8000-000000000002",
                           "10000000-0000-4000-8000-000000000003", "10000000-0000-4000-8000-000000000004",
                           "10000000-0000-4000-8000-000000000005", "10000000-0000-4000-8000-000000000006"};

TEST_F(LibraryFixture, ScrollHeightFollowsTheNumberOfLists)
{
    const std::pair<int, int> cases[] = {{1, 62}, {3, 186}, {6, 320}};
    for (const auto &[count, height] : cases) {
        SCOPED_TRACE(count);
        TearDown();
        SetUp();
        for (int i = 1; i < count; ++i)
            saved(QStringLiteral("Liste %1").arg(i), 0, 100 * i, ids[i]);
        showLibrary(saved(QStringLiteral("Ouverte"), 0, 0, ids[0]));
        EXPECT_EQ(int(view->rows().size()), count);
        EXPECT_EQ(view->scrollArea()->height(), height);
        if (count == 6) {
            view->adjustSize();
            QApplication::processEvents();
            EXPECT_GT(view->scrollArea()->verticalScrollBar()->maximum(), 0);
        }
    }
}

TEST_F(LibraryFixture, RowsShowTitlesCountsAndDatesNewestFirst)
{
    WishList big = saved(QString(), 0, 2 * 86400 + 60, ids[2]);
    // As many gifts as a list may hold (the count's grouping is LibraryFormat's own test).
    big.items.resize(ListCoding::Limits::gifts, ModelSamples::gift("20000000-0000-4000-8000-000000000001"));
    storage->files().save(big);
    setAge(big.id, 2 * 86400 + 60);
    saved(QStringLiteral("Vélo"), 1, 3 * 3600, ids[1]);
    showLibrary(saved(QStringLiteral("Ma liste"), 2, 0, ids[0]));

    const std::vector<LibraryRow *> rows = view->rows();
    ASSERT_EQ(rows.size(), 3u);
    struct Expected {
        const char *title, *count, *date;
        bool current;
    };
    const QByteArray most = QByteArray::number(qulonglong(ListCoding::Limits::gifts));
    const Expected expected[] = {{"Ma liste", "2", nullptr, true},
                                 {"Vélo", "1", "il y a 3 heures", false},
                                 {"Hollyquill", most.constData(), "avant-hier", false}};
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rows[i]->titleText(), QString::fromUtf8(expected[i].title));
        EXPECT_EQ(rows[i]->countText(), QString::fromUtf8(expected[i].count));
        if (expected[i].date) { // the open list was just saved: seconds ago, however many
            EXPECT_EQ(rows[i]->dateText(), QString::fromUtf8(expected[i].date));
        }
        EXPECT_EQ(rows[i]->isCurrent(), expected[i].current);
    }
}

TEST_F(LibraryFixture, AClickOpensTheListAndClosesThePopover)
{
    const WishList other = saved(QStringLiteral("Autre"), 1, 60, ids[1]);
    const WishList current = saved(QStringLiteral("Ouverte"), 0, 0, ids[0]);
    showLibrary(current);
    QTest::mouseClick(row(current.id), Qt::LeftButton, {}, QPoint(120, 20));
    EXPECT_EQ(store->list().id, current.id);
    EXPECT_EQ(closed, 1);
    QTest::mouseClick(row(other.id), Qt::LeftButton, {}, QPoint(120, 20));
    EXPECT_EQ(store->list().id, other.id);
    EXPECT_EQ(closed, 2);
}

TEST_F(LibraryFixture, DeletingAsksInlineAndOnlyTheConfirmationDeletes)
{
    const WishList doomed = saved(QString(), 0, 60, ids[1]);
    const WishList current = saved(QStringLiteral("Ouverte"), 0, 0, ids[0]);
    showLibrary(current);
    hover(row(current.id));
    EXPECT_FALSE(row(current.id)->trashButton()->isVisibleTo(row(current.id)));
    hover(row(doomed.id));
    QToolButton *trash = row(doomed.id)->trashButton();
    ASSERT_TRUE(trash->isVisibleTo(row(doomed.id)));
    EXPECT_EQ(trash->toolTip(), QStringLiteral("Jeter la liste"));

    const auto cancelBy = [&](const std::function<void()> &cancel) {
        row(doomed.id)->trashButton()->click();
        ASSERT_TRUE(view->pendingDelete().has_value());
        EXPECT_TRUE(view->confirmation()->isVisible());
        EXPECT_EQ(view->confirmationTitle()->text(), QStringLiteral("Jeter «  » ?"));
        cancel();
        EXPECT_FALSE(view->pendingDelete().has_value());
        EXPECT_FALSE(view->confirmation()->isVisible());
        EXPECT_TRUE(storage->files().exists(doomed.id));
    };
    cancelBy([&] { view->cancelButton()->click(); });
    cancelBy([&] { QTest::keyClick(view.get(), Qt::Key_Escape); });
    EXPECT_EQ(closed, 0);

    const qint64 version = store->libraryVersion();
    trash->click();
    view->confirmButton()->click();
    EXPECT_FALSE(storage->files().exists(doomed.id));
    EXPECT_EQ(store->libraryVersion(), version + 1);
    waitForRows();
    EXPECT_EQ(view->rows().size(), 1u);
    EXPECT_EQ(store->list().id, current.id);
}

TEST_F(LibraryFixture, ReloadsOnLibraryChangesOnlyWhileShown)
{
    showLibrary(saved(QStringLiteral("Ouverte"), 0, 0, ids[0]));
    int shows = 0;
    QObject::connect(view.get(), &LibraryView::rowsShown, [&] { ++shows; });
    keeper->createList(); // saves a new open list and raises the version
    waitForRows();
    EXPECT_EQ(view->rows().size(), 2u);
    EXPECT_TRUE(view->rows().front()->isCurrent());
    EXPECT_EQ(view->rows().front()->summary().id, store->list().id);

    view->hide();
    keeper->createList();
    QTest::qWait(50);
    EXPECT_EQ(shows, 1);
    EXPECT_EQ(view->rows().size(), 2u);
}

TEST_F(LibraryFixture, AnUnreadableListFileLeavesTheOthersAndMiniaturesFillIn)
{
    const WishList pictured = saved(QStringLiteral("Avec image"), 2, 60, ids[1]);
    QImage picture(600, 300, QImage::Format_ARGB32);
    picture.fill(Qt::darkBlue);
    ASSERT_TRUE(picture.save(storage->folders().images() + QLatin1Char('/') + pictured.items[0].imageFile));
    const WishList missing = saved(QStringLiteral("Image perdue"), 1, 120, ids[2]);
    QFile broken(storage->folders().lists() + QStringLiteral("/10000000-0000-4000-8000-000000000009.json"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("{ pas du json");
    broken.close();
    showLibrary(saved(QStringLiteral("Ouverte"), 0, 0, ids[0]));

    EXPECT_EQ(view->rows().size(), 3u);
    const std::optional<QImage> &mini = row(pictured.id)->miniature();
    ASSERT_TRUE(mini.has_value());
    EXPECT_EQ(mini->size(), QSize(160, 80));
    EXPECT_TRUE(images.contains(pictured.items[0].imageFile + QStringLiteral("#160")));
    EXPECT_FALSE(row(missing.id)->miniature().has_value());
    EXPECT_FALSE(row(ModelSamples::uuid(ids[0]))->miniature().has_value());

    hover(row(missing.id));
    row(missing.id)->trashButton()->click();
    keepRender(view->grab().toImage(), "library.png");
    const QImage rowImage = row(pictured.id)->grab().toImage();
    // The miniature's picture, fitted inside the 4-point inset of the 34 × 46 box.
    EXPECT_EQ(rowImage.pixelColor(6 + 17, 29), QColor(Qt::darkBlue));
    EXPECT_NE(rowImage.pixelColor(6 + 2, 29), QColor(Qt::darkBlue));
}

// A picture file far too big to hold (a sparse terabyte here) fails its read on the worker: the row
// shows no miniature, the others fill in, and nothing is thrown on the GUI thread.
TEST_F(LibraryFixture, APictureTooBigToReadLeavesItsRowWithoutAMiniature)
{
    const WishList pictured = saved(QStringLiteral("Avec image"), 1, 60, ids[1]);
    QImage picture(600, 300, QImage::Format_ARGB32);
    picture.fill(Qt::darkBlue);
    ASSERT_TRUE(picture.save(storage->folders().images() + QLatin1Char('/') + pictured.items[0].imageFile));
    const qint64 terabyte = qint64(1) << 40;
    // A system that lends any size (memory overcommit always on) would really read the file.
    if (void *lent = std::malloc(size_t(terabyte))) {
        std::free(lent);
        GTEST_SKIP() << "this system grants a terabyte";
    }
    const WishList huge = saved(QStringLiteral("Énorme"), 1, 120, ids[2]);
    QFile file(storage->folders().images() + QLatin1Char('/') + huge.items[0].imageFile);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_TRUE(file.resize(terabyte));
    file.close();
    EXPECT_NO_THROW(showLibrary(saved(QStringLiteral("Ouverte"), 0, 0, ids[0])));

    ASSERT_EQ(view->rows().size(), 3u);
    EXPECT_TRUE(row(pictured.id)->miniature().has_value());
    EXPECT_FALSE(row(huge.id)->miniature().has_value());
    EXPECT_TRUE(images.missing().contains(huge.items[0].imageFile));
}

TEST_F(LibraryFixture, ThePopoverClosesBeforeANewListAndDropsAPendingQuestion)
{
    const WishList other = saved(QStringLiteral("Autre"), 0, 60, ids[1]);
    open(saved(QStringLiteral("Ouverte"), 0, 0, ids[0]));
    bool closedFirst = false;
    LibraryPopover popover(*store, *keeper, shelves(), images, *readers, [&] {
        closedFirst = !popover.isOpen();
        keeper->createList();
    });
    const auto popUp = [&] {
        popover.popUp(QRect(200, 40, 30, 30), Popover::Side::below);
        view = nullptr;
        bool shown = false;
        QObject::connect(popover.view(), &LibraryView::rowsShown, &popover, [&] { shown = true; },
                         Qt::SingleShotConnection);
        ASSERT_TRUE(TestSupport::waitUntil([&] { return shown; }));
    };
    popUp();
    // The panel grows to hold the rows that came in after it opened (the window system resizes it
    // in its own time).
    EXPECT_EQ(popover.view()->scrollArea()->height(), 124);
    EXPECT_TRUE(TestSupport::waitUntil([&] {
        return popover.view()->scrollArea()->geometry().bottom() + 14 <= popover.view()->height();
    }));
    keepRender(popover.grab().toImage(), "library-popover.png");
    hover(popover.view()->rows().back());
    popover.view()->rows().back()->trashButton()->click();
    QTest::keyClick(popover.view()->confirmButton(), Qt::Key_Escape);
    EXPECT_TRUE(popover.isOpen()); // Escape answered the question only
    EXPECT_FALSE(popover.view()->pendingDelete().has_value());

    popover.view()->rows().back()->trashButton()->click();
    popover.close();
    EXPECT_FALSE(popover.isVisible());
    EXPECT_FALSE(popover.view()->pendingDelete().has_value());
    EXPECT_TRUE(storage->files().exists(other.id));

    popUp();
    QTest::keyClick(popover.view(), Qt::Key_Escape);
    EXPECT_FALSE(popover.isOpen());

    popUp();
    popover.view()->newListButton()->click();
    EXPECT_TRUE(closedFirst);
    EXPECT_EQ(storage->files().count(), 3);
}

TEST_F(LibraryFixture, TheToolbarsPopupTellsTheBarItClosedWhenAListOpens)
{
    const WishList other = saved(QStringLiteral("Autre"), 0, 60, ids[1]);
    open(saved(QStringLiteral("Ouverte"), 0, 0, ids[0]));
    int newListCalls = 0;
    ToolbarPopupCalls calls;
    calls.newList = [&] { ++newListCalls; };
    std::unique_ptr<ToolbarPopup> popup = libraryPopup(*store, *keeper, shelves(), images, *readers, calls);
    int closings = 0;
    popup->closed = [&] { ++closings; };
    popup->open(QRect(200, 40, 30, 30));
    auto &popover = static_cast<LibraryPopover &>(static_cast<PopoverPopup *>(popup.get())->popover());
    // The rows come in off the GUI thread; the popover then lays itself out again: click once the
    // row stands at its size.
    ASSERT_TRUE(TestSupport::waitUntil([&] {
        const auto &rows = popover.view()->rows();
        return rows.size() == 2 && rows.back()->isVisible() && rows.back()->width() > 120 &&
               rows.back()->height() > 20;
    }));
    QTest::mouseClick(popover.view()->rows().back(), Qt::LeftButton, {}, QPoint(120, 20));
    EXPECT_EQ(store->list().id, other.id);
    EXPECT_FALSE(popover.isOpen());
    EXPECT_EQ(closings, 1);

    popup->open(QRect(200, 40, 30, 30));
    popover.view()->newListButton()->click();
    EXPECT_EQ(closings, 2);
    EXPECT_EQ(newListCalls, 1);
}

} // namespace

// A list set aside (here for holding more gifts than a file may) is under "À reprendre", after the saved
// lists, with "Reprendre" at its end; a click takes it back, opens it and closes the popover, and the
// library shows it among the lists again.
TEST_F(LibraryFixture, AListSetAsideIsTakenBackFromItsRow)
{
    const WishList current = saved(QStringLiteral("Lettre"), 1, 0, ids[0]);
    WishList big = WishList::makeNew();
    big.id = ModelSamples::uuid(ids[1]);
    big.title = QStringLiteral("La grande");
    for (std::size_t i = 0; i <= ListCoding::Limits::gifts; ++i) {
        const QByteArray giftId = QUuid::createUuid().toString(QUuid::WithoutBraces).toLatin1();
        big.items.push_back(ModelSamples::gift(giftId.constData()));
    }
    {
        QFile file(storage->folders().local() + "/liste-illisible-1700000000.json");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(ListCoding::encode(big));
    }
    showLibrary(current);
    ASSERT_TRUE(view->keptCaption()->isVisible());
    const std::vector<LibraryRow *> rows = view->rows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0]->summary().id, current.id);
    LibraryRow *kept = rows[1];
    EXPECT_EQ(kept->titleText(), QStringLiteral("La grande"));
    EXPECT_EQ(kept->countText(), QStringLiteral("121"));
    ASSERT_TRUE(kept->takeBackButton());
    EXPECT_TRUE(kept->takeBackButton()->isVisible());
    EXPECT_EQ(kept->takeBackButton()->text(), QStringLiteral("Reprendre"));
    EXPECT_FALSE(kept->trashButton()->isVisible());

    QTest::mouseClick(kept, Qt::LeftButton, {}, QPoint(120, 20));
    EXPECT_EQ(closed, 1);
    ASSERT_TRUE(TestSupport::waitUntil([&] { return store->list().id == big.id; }));
    EXPECT_EQ(store->list().items.size(), ListCoding::Limits::gifts);
    storage->files().flush();
    view->reload();
    waitForRows();
    EXPECT_FALSE(view->keptCaption()->isVisible());
    EXPECT_EQ(view->rows().size(), 3u) << "the list and what followed it";
}

// The scroll area holds the caption over the kept lists at its own height, not a row's: no blank under
// the last row while the rows fit.
TEST_F(LibraryFixture, TheKeptCaptionLeavesNoBlankUnderTheRows)
{
    const WishList current = saved(QStringLiteral("Lettre"), 1, 0, ids[0]);
    WishList big = WishList::makeNew();
    big.id = ModelSamples::uuid(ids[1]);
    for (std::size_t i = 0; i <= ListCoding::Limits::gifts; ++i)
        big.items.push_back(ModelSamples::gift(QUuid::createUuid().toString(QUuid::WithoutBraces).toLatin1().constData()));
    {
        QFile file(storage->folders().local() + "/liste-illisible-1700000000.json");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(ListCoding::encode(big));
    }
    showLibrary(current);
    view->adjustSize();
    QApplication::processEvents();
    ASSERT_TRUE(view->keptCaption()->isVisible());
    const LibraryRow *last = view->rows().back();
    const int blank = view->scrollArea()->viewport()->height() - (last->geometry().bottom() + 1);
    EXPECT_GE(blank, 0);
    EXPECT_LE(blank, 4) << "a blank under the last row";
    EXPECT_EQ(view->scrollArea()->verticalScrollBar()->maximum(), 0);
}
