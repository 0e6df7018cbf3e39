// "Mes listes": its rows, opening and deleting lists, and its popover.
#include "LibraryFixture.h"

namespace {

TEST_F(LibraryFixture, ScrollHeightFollowsTheNumberOfLists)
{
    // One, three and six lists cover the smallest height, the growth per list and the cap.
    const std::pair<int, int> cases[] = {{1, 62}, {3, 186}, {6, 320}};
    for (const auto &[count, height] : cases) {
        SCOPED_TRACE(count);
        // The framework runs SetUp and TearDown once per test, not once per loop turn. Without
        // this pair the lists saved for one count would still be there for the next, and the row
        // counts would add up.
        TearDown();
        SetUp();
        // Starts at 1 because the open list, saved last with ids[0], is itself one of the count:
        // for 3, two lists are saved here and the third is the one shown.
        for (int i = 1; i < count; ++i)
            saved(QStringLiteral("Liste %1").arg(i), 0, 100 * i, ids[i]);
        showLibrary(saved(QStringLiteral("Ouverte"), 0, 0, ids[0]));
        EXPECT_EQ(int(view->rows().size()), count);
        EXPECT_EQ(view->scrollArea()->height(), height);
        // Six rows need 372 and the area gives 320, so there must be something to scroll. The
        // layout has to run first, since the scroll bar's range is only worked out then.
        if (count == 6) {
            view->adjustSize();
            QApplication::processEvents();
            EXPECT_GT(view->scrollArea()->verticalScrollBar()->maximum(), 0);
        }
    }
}

TEST_F(LibraryFixture, RowsShowTitlesCountsAndDatesNewestFirst)
{
    // One minute past two full days, so that the age is clearly on the far side of the 48-hour
    // mark.
    WishList big = saved(QString(), 0, 2 * 86400 + 60, ids[2]);
    // As many gifts as a list may hold (the count's grouping is LibraryFormat's own test).
    big.items.resize(ListCoding::Limits::gifts, ModelSamples::gift("20000000-0000-4000-8000-000000000001"));
    storage->files().save(big);
    // Saving the list again with its gifts renews its date, so the age has to be put back or the
    // row would count as just saved and sort near the top.
    setAge(big.id, 2 * 86400 + 60);
    // The lists are saved oldest first, the reverse of the order expected from the rows, so rows
    // left in the order of saving would fail.
    saved(QStringLiteral("Vélo"), 1, 3 * 3600, ids[1]);
    showLibrary(saved(QStringLiteral("Ma liste"), 2, 0, ids[0]));

    const std::vector<LibraryRow *> rows = view->rows();
    ASSERT_EQ(rows.size(), 3u);
    // A null date means the row's date is not compared.
    struct Expected {
        const char *title, *count, *date;
        bool current;
    };
    // Kept in a named variable because the table below stores only a pointer into its bytes; a
    // temporary would be gone before the loop reads it.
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
    // Clicking the list that is already open changes nothing in the store but still closes the
    // popover.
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
    // Even under the pointer the open list offers no trash button; the other list does.
    hover(row(current.id));
    EXPECT_FALSE(row(current.id)->trashButton()->isVisibleTo(row(current.id)));
    hover(row(doomed.id));
    QToolButton *trash = row(doomed.id)->trashButton();
    ASSERT_TRUE(trash->isVisibleTo(row(doomed.id)));
    EXPECT_EQ(trash->toolTip(), QStringLiteral("Jeter la liste"));

    // Runs one full round of asking and backing out. The row is looked up afresh each time, and
    // the file must still be there once the question has gone. A failed ASSERT leaves only this
    // lambda, not the whole test.
    const auto cancelBy = [&](const std::function<void()> &cancel) {
        row(doomed.id)->trashButton()->click();
        ASSERT_TRUE(view->pendingDelete().has_value());
        EXPECT_TRUE(view->confirmation()->isVisible());
        EXPECT_EQ(view->confirmationTitle()->text(), QStringLiteral("Jeter «  » ?"));
        EXPECT_EQ(view->confirmButton()->text(), QStringLiteral("Jeter la liste"));
        EXPECT_EQ(view->confirmationMessage()->text(), QStringLiteral("Elle disparaît pour de bon, avec ses découpages."));
        cancel();
        EXPECT_FALSE(view->pendingDelete().has_value());
        EXPECT_FALSE(view->confirmation()->isVisible());
        EXPECT_TRUE(storage->files().exists(doomed.id));
    };
    cancelBy([&] { view->cancelButton()->click(); });
    cancelBy([&] { QTest::keyClick(view.get(), Qt::Key_Escape); });
    EXPECT_EQ(closed, 0);

    // Read just before the deletion, so that the check below proves it raises the version exactly
    // once.
    const qint64 version = store->libraryVersion();
    trash->click();
    view->confirmButton()->click();
    // Checked without waiting: the file is gone by the time the click returns. The rows follow
    // later, hence waitForRows before they are counted.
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
    // Connected after the first fill, so only the reloads that follow are counted.
    QObject::connect(view.get(), &LibraryView::rowsShown, [&] { ++shows; });
    keeper->createList(); // saves a new open list and raises the version
    waitForRows();
    EXPECT_EQ(view->rows().size(), 2u);
    EXPECT_TRUE(view->rows().front()->isCurrent());
    EXPECT_EQ(view->rows().front()->summary().id, store->list().id);

    view->hide();
    keeper->createList();
    // Nothing is expected to happen, so there is no signal to wait for. The pause lets the event
    // loop run long enough for an unwanted reload to show itself.
    QTest::qWait(50);
    EXPECT_EQ(shows, 1);
    // The hidden view keeps its two rows although a third list now exists.
    EXPECT_EQ(view->rows().size(), 2u);
}

TEST_F(LibraryFixture, AnUnreadableListFileLeavesTheOthersAndMiniaturesFillIn)
{
    const WishList pictured = saved(QStringLiteral("Avec image"), 2, 60, ids[1]);
    // Twice as wide as high, so the 160 limit on the longer side gives a miniature of 160 × 80.
    QImage picture(600, 300, QImage::Format_ARGB32);
    picture.fill(Qt::darkBlue);
    ASSERT_TRUE(picture.save(storage->folders().images() + QLatin1Char('/') + pictured.items[0].imageFile));
    // Its gift names a picture file that is never written, which must leave the row standing
    // without a miniature.
    const WishList missing = saved(QStringLiteral("Image perdue"), 1, 120, ids[2]);
    // The name is a well-formed id, so the file passes for a list until its content is parsed.
    // Four files are on disk and three rows are expected.
    QFile broken(storage->folders().lists() + QStringLiteral("/10000000-0000-4000-8000-000000000009.json"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("{ pas du json");
    broken.close();
    showLibrary(saved(QStringLiteral("Ouverte"), 0, 0, ids[0]));

    EXPECT_EQ(view->rows().size(), 3u);
    const std::optional<QImage> &mini = row(pictured.id)->miniature();
    ASSERT_TRUE(mini.has_value());
    EXPECT_EQ(mini->size(), QSize(160, 80));
    // The reduced picture is cached under the file name followed by its size.
    EXPECT_TRUE(images.contains(pictured.items[0].imageFile + QStringLiteral("#160")));
    EXPECT_FALSE(row(missing.id)->miniature().has_value());
    EXPECT_FALSE(row(ModelSamples::uuid(ids[0]))->miniature().has_value());

    hover(row(missing.id));
    row(missing.id)->trashButton()->click();
    keepRender(view->grab().toImage(), "library.png");
    // The box is 34 wide and starts at 6, so x = 6 + 17 is its middle, and y = 29 is 6 plus half
    // of 46. Inside the inset 26 × 38 remain, where a 2:1 picture takes 26 × 13: a narrow band
    // around that height.
    const QImage rowImage = row(pictured.id)->grab().toImage();
    // The miniature's picture, fitted inside the 4-point inset of the 34 × 46 box.
    EXPECT_EQ(rowImage.pixelColor(6 + 17, 29), QColor(Qt::darkBlue));
    // Two points from the box's edge is still within the inset, so the picture's colour must not
    // reach it.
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
    // Widened before the shift, because 1 << 40 does not fit in an int.
    const qint64 terabyte = qint64(1) << 40;
    // A system that lends any size (memory overcommit always on) would really read the file.
    if (void *lent = std::malloc(size_t(terabyte))) {
        // The allocation was only a probe and is given back at once; success means the read would
        // not fail here, so the case cannot be tested.
        std::free(lent);
        GTEST_SKIP() << "this system grants a terabyte";
    }
    const WishList huge = saved(QStringLiteral("Énorme"), 1, 120, ids[2]);
    QFile file(storage->folders().images() + QLatin1Char('/') + huge.items[0].imageFile);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Sets the length without writing any data, which is what keeps the file sparse.
    ASSERT_TRUE(file.resize(terabyte));
    file.close();
    EXPECT_NO_THROW(showLibrary(saved(QStringLiteral("Ouverte"), 0, 0, ids[0])));

    ASSERT_EQ(view->rows().size(), 3u);
    EXPECT_TRUE(row(pictured.id)->miniature().has_value());
    EXPECT_FALSE(row(huge.id)->miniature().has_value());
    // The failed picture is recorded as missing, by its file name.
    EXPECT_TRUE(images.missing().contains(huge.items[0].imageFile));
}

TEST_F(LibraryFixture, ThePopoverClosesBeforeANewListAndDropsAPendingQuestion)
{
    const WishList other = saved(QStringLiteral("Autre"), 0, 60, ids[1]);
    open(saved(QStringLiteral("Ouverte"), 0, 0, ids[0]));
    bool closedFirst = false;
    // The callback refers to the popover being constructed. That works because it runs only on a
    // later click, when it notes whether the popover had already closed before the new list is
    // made.
    LibraryPopover popover(*store, *keeper, shelves(), images, *readers, [&] {
        closedFirst = !popover.isOpen();
        keeper->createList();
    });
    const auto popUp = [&] {
        popover.popUp(QRect(200, 40, 30, 30), Popover::Side::below);
        // Destroys the view the fixture owns, leaving the popover's view as the one under test.
        view = nullptr;
        bool shown = false;
        // Connecting after popUp is early enough because the rows arrive through the event loop.
        // The connection must end after one signal: it writes to a local variable that is gone
        // once this lambda returns.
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
    // Closed with the question still unanswered: that counts as a refusal, and the list stays on
    // disk.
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
    // The two saved lists and the one the callback created.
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
    // The casts are unchecked: they rely on libraryPopup returning a PopoverPopup that holds a
    // LibraryPopover, and must change along with it.
    auto &popover = static_cast<LibraryPopover &>(static_cast<PopoverPopup *>(popup.get())->popover());
    // The rows come in off the GUI thread; the popover then lays itself out again: click once the
    // row stands at its size.
    ASSERT_TRUE(TestSupport::waitUntil([&] {
        const auto &rows = popover.view()->rows();
        // The click below lands at (120, 20) in the row, so the row has to be larger than that in
        // both directions.
        return rows.size() == 2 && rows.back()->isVisible() && rows.back()->width() > 120 &&
               rows.back()->height() > 20;
    }));
    QTest::mouseClick(popover.view()->rows().back(), Qt::LeftButton, {}, QPoint(120, 20));
    EXPECT_EQ(store->list().id, other.id);
    EXPECT_FALSE(popover.isOpen());
    EXPECT_EQ(closings, 1);

    popup->open(QRect(200, 40, 30, 30));
    // No wait for rows is needed here, as the button does not depend on them. The callback only
    // counts its calls, so no list is created.
    popover.view()->newListButton()->click();
    EXPECT_EQ(closings, 2);
    EXPECT_EQ(newListCalls, 1);
}

} // namespace
