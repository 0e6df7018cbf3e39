// "Mes listes" under "À reprendre": what is kept aside, taken back or thrown away.
#include "LibraryFixture.h"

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

// What is set aside can be thrown away from "Mes listes": a version that reads (offered back with
// "Reprendre") and a damaged copy, which cannot be taken back and shows as "Liste abîmée", each after the
// question a list's deletion asks; the notice that offered the version goes with it. Until the mend a
// damaged copy was not shown at all, and nothing set aside could be cleared.
TEST_F(LibraryFixture, ACopySetAsideIsThrownAwayFromItsRow)
{
    const WishList current = saved(QStringLiteral("Lettre"), 1, 0, ids[0]);
    const QString damagedFile = storage->folders().local() + "/liste-illisible-1700000000.json";
    {
        QFile file(damagedFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("{ pas fini");
        file.flush();
        ASSERT_TRUE(file.setFileTime(now.addSecs(-3600), QFileDevice::FileModificationTime));
    }
    showLibrary(current);
    WishList big = current;
    big.title = QStringLiteral("La grande");
    for (std::size_t i = 0; i <= ListCoding::Limits::gifts; ++i)
        big.items.push_back(ModelSamples::gift(QUuid::createUuid().toString(QUuid::WithoutBraces).toLatin1().constData()));
    {
        QFile file(storage->folders().listPath(current.id)); // another computer's version
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(ListCoding::encode(big));
    }
    keeper->syncFromDisk();
    settle();
    ASSERT_TRUE(TestSupport::waitUntil([&] { return view->rows().size() == 3 && view->miniaturesPending() == 0; }));
    ASSERT_TRUE(store->notice());
    EXPECT_TRUE(store->notice()->text.contains(QStringLiteral("tu peux la reprendre")));

    std::vector<LibraryRow *> rows = view->rows();
    ASSERT_EQ(rows.size(), 3u);
    LibraryRow *version = rows[1], *damaged = rows[2];
    EXPECT_EQ(version->titleText(), QStringLiteral("La grande"));
    ASSERT_TRUE(version->takeBackButton() && version->dismissButton());
    EXPECT_EQ(damaged->titleText(), QStringLiteral("Liste abîmée"));
    EXPECT_TRUE(damaged->countText().isEmpty());
    EXPECT_FALSE(damaged->takeBackButton());
    ASSERT_TRUE(damaged->dismissButton());
    EXPECT_TRUE(damaged->dismissButton()->isVisibleTo(damaged));
    EXPECT_LE(version->takeBackButton()->geometry().right(), version->dismissButton()->geometry().left());
    view->adjustSize();
    keepRender(view->grab().toImage(), "library-kept.png");
    QTest::mouseClick(damaged, Qt::LeftButton, {}, QPoint(120, 20));
    EXPECT_EQ(closed, 0) << "a damaged copy is not taken back";

    const QString versionFile = version->keptFile();
    version->dismissButton()->click();
    EXPECT_EQ(view->confirmationTitle()->text(), QStringLiteral("Jeter « La grande » ?"));
    // A copy goes alone: the words say so, not those of a list and its cut-outs.
    EXPECT_EQ(view->confirmButton()->text(), QStringLiteral("Jeter la copie"));
    EXPECT_EQ(view->confirmationMessage()->text(), QStringLiteral("Cette copie disparaît pour de bon."));
    view->cancelButton()->click();
    EXPECT_TRUE(QFile::exists(versionFile));
    version->dismissButton()->click();
    view->confirmButton()->click();
    // Reloads asked before the click may still come in: the rows after it are two.
    ASSERT_TRUE(TestSupport::waitUntil([&] { return view->rows().size() == 2 && view->miniaturesPending() == 0; }));
    EXPECT_FALSE(QFile::exists(versionFile));
    EXPECT_FALSE(store->notice()) << "the notice offering it went";
    rows = view->rows();
    ASSERT_EQ(rows.size(), 2u);

    rows[1]->dismissButton()->click();
    EXPECT_EQ(view->confirmationTitle()->text(), QStringLiteral("Jeter « Liste abîmée » ?"));
    view->confirmButton()->click();
    ASSERT_TRUE(TestSupport::waitUntil([&] { return view->rows().size() == 1 && view->miniaturesPending() == 0; }));
    EXPECT_FALSE(QFile::exists(damagedFile));
    EXPECT_FALSE(view->keptCaption()->isVisible());
    EXPECT_EQ(store->list().id, current.id);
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

// A copy that cannot be removed (here a folder not empty has taken its name: tests run as root, whom
// permissions do not stop) is said in a toast.
TEST_F(LibraryFixture, ACopyThatCannotBeThrownAwayIsSaid)
{
    const WishList current = saved(QStringLiteral("Lettre"), 1, 0, ids[0]);
    const QString damagedFile = storage->folders().local() + "/liste-illisible-1700000000.json";
    {
        QFile file(damagedFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("{ pas fini");
    }
    showLibrary(current);
    ASSERT_EQ(view->rows().size(), 2u);
    ASSERT_TRUE(QFile::remove(damagedFile));
    ASSERT_TRUE(QDir().mkpath(damagedFile + "/dedans")); // not a file any more, and not empty

    view->rows()[1]->dismissButton()->click();
    view->confirmButton()->click();
    ASSERT_TRUE(TestSupport::waitUntil([&] { return store->toast().has_value(); }));
    EXPECT_EQ(store->toast()->text, QStringLiteral("Je n'arrive pas à jeter cette copie 😕"));
    EXPECT_TRUE(QFileInfo(damagedFile).isDir());
}
