/*
 * Sets up a library view over real list files for the tests that derive from it. A test saves
 * lists with chosen ages, then calls showLibrary, which opens the store, builds the view and runs
 * the event loop until rows and miniatures have arrived; after that it can look up rows and send
 * them events. The view borrows the store, the keeper and the reader pool, so it has to go before
 * them.
 */
#pragma once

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
        // The default locale is shared by the whole process, so it is kept here and put back in
        // TearDown for the tests that follow.
        previousLocale = QLocale();
        QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    }

    void TearDown() override
    {
        // The view goes first, while the store and the storage it refers to are still there.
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
            // Each gift gets a place of its own: (100, 100), (101, 110), (102, 120) and so on.
            list.items.back().center = {100.0 + i, 100.0 + 10 * i};
        }
        storage->files().save(list);
        setAge(list.id, age);
        return list;
    }

    void setAge(const QUuid &id, qint64 age)
    {
        // Flushed first, so that a save still waiting cannot write the file later and give it a
        // fresh date. Ages count back from the one `now` of the fixture, so ages 10 and 20 lie
        // exactly 10 s apart however long the saving takes. A failed ASSERT leaves only this
        // function; the caller goes on.
        storage->files().flush();
        QFile file(storage->folders().listPath(id));
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(now.addSecs(-age), QFileDevice::FileModificationTime));
    }

    // What the library reads of the storage, as the application hands it.
    std::function<ListShelves()> shelves()
    {
        // Reads the storage at each call, not when the function is made, so lists saved in between
        // are included.
        return [this] { return ListShelves::read(storage->files(), storage->kept()); };
    }

    // Shows the library over the store opened on `current` and waits for its rows and miniatures.
    void showLibrary(const WishList &current)
    {
        open(current);
        setAge(current.id, 0);
        // The first action counts new lists and the second closings, the reverse of the order of
        // the counters above.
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
        // With no miniature pending there may be no signal to wait for, so the count is asked
        // first. No events run between this line and the connection, so a signal cannot slip
        // through between them.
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
        // Null when no row shows the list, which lets a test check that one is absent.
        return nullptr;
    }

    static void hover(QWidget *widget)
    {
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        // sendEvent delivers at once and does not take ownership, so the event can live on the
        // stack.
        QApplication::sendEvent(widget, &enter);
    }
};

// Fixed ids to pass to saved(), so that a test can name the same list again when it looks for its
// row.
inline const char *const ids[] = {"10000000-0000-4000-8000-000000000001", "10000000-0000-4000-8000-000000000002",
                                  "10000000-0000-4000-8000-000000000003", "10000000-0000-4000-8000-000000000004",
                                  "10000000-0000-4000-8000-000000000005", "10000000-0000-4000-8000-000000000006"};
