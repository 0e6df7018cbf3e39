// The gift's label editor on a real store: what a save records, and that it never undoes what
// happened to the gift while the editor was open.
#include "Views/Gift/LabelEditor.h"

#include "../ViewContextFixture.h"
#include "Model/ListCoding.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

namespace {

// Each test starts from the sample list, with the context the editor needs. What a save did is
// read in three places: the store's list for the texts, the undo stack for the steps and
// viewJournal for the opening and closing.
struct LabelEditorTest : ViewContextFixture {
    void SetUp() override
    {
        ViewContextFixture::SetUp();
        openWithContext(sampleList());
    }

    // Gives null when the list has no gift of that id. The editor deletes itself some time after
    // it closes, so a pointer kept past that must be a QPointer.
    LabelEditor *openEditor(const QUuid &id = giftA())
    {
        return LabelEditor::open(*context, id, QRect(200, 200, 120, 90), nullptr);
    }

    // The gift must be in the list, as the search result is used unchecked. The reference points
    // into the store's items: look the gift up again after a change rather than keep it.
    const WishItem &gift(const QUuid &id = giftA()) const
    {
        const auto &items = store->list().items;
        return *std::find_if(items.begin(), items.end(), [&](const WishItem &i) { return i.id == id; });
    }

    // The names of the recorded steps, oldest first.
    QStringList steps() const
    {
        QStringList names;
        for (int i = 0; i < undo.count(); ++i)
            names << undo.text(i);
        return names;
    }
};

TEST_F(LabelEditorTest, OpensBesideTheGiftAndClosingWithoutTypingRecordsNothing)
{
    QPointer<LabelEditor> editor = openEditor();
    ASSERT_TRUE(editor);
    EXPECT_EQ(QApplication::activePopupWidget(), editor.data());
    EXPECT_EQ(editor->side(), Popover::Side::right);
    EXPECT_EQ(editor->titleField()->text(), QStringLiteral("Robot"));
    // Return on unchanged texts must not leave an empty step for the user to undo.
    QTest::keyClick(editor->titleField(), Qt::Key_Return); // saving the unchanged texts
    QTest::keyClick(editor->titleField(), Qt::Key_Escape);
    EXPECT_EQ(undo.count(), 0);
    EXPECT_EQ(viewJournal, (std::vector<QString>{QStringLiteral("étiquette ouverte"), QStringLiteral("étiquette fermée")}));
    // No event loop runs here, so the deferred deletion has to be delivered by hand before the
    // QPointer can turn null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(editor);

    // An id that no gift has.
    EXPECT_EQ(openEditor(QUuid::createUuid()), nullptr);
}

TEST_F(LabelEditorTest, ReturnSavesAndStaysOpenClosingSavesWhatWasTypedSince)
{
    LabelEditor *editor = openEditor();
    QLineEdit *title = editor->titleField();
    title->clear();
    typeText(title, QStringLiteral("Lego"));
    QTest::keyClick(title, Qt::Key_Return);
    EXPECT_TRUE(editor->isOpen());
    // Return records at once, and what it saved becomes what later typing is compared with. That
    // is why the close below adds no second step.
    EXPECT_EQ(steps(), QStringList{QStringLiteral("Modifier l'étiquette")});
    EXPECT_EQ(gift().title, QStringLiteral("Lego"));

    // Closing without more typing records nothing more.
    editor->close();
    EXPECT_EQ(undo.count(), 1);

    editor = openEditor();
    QTest::keyClick(editor->titleField(), Qt::Key_Return);
    typeText(editor->priceField(), QStringLiteral(" 12,50 € "));
    editor->close();
    // Two edits of the same gift stay two steps, each undone on its own.
    EXPECT_EQ(steps(), (QStringList{QStringLiteral("Modifier l'étiquette"), QStringLiteral("Modifier l'étiquette")}));
    EXPECT_EQ(gift().price, QStringLiteral(" 12,50 € ")); // stored as typed
}

// A list file holding a longer text would be refused: pasted text is kept up to what a list may hold.
TEST_F(LabelEditorTest, APastedTextIsKeptUpToWhatAListMayHold)
{
    // Ten characters too many are pasted, so that the cut at the limit shows.
    const qsizetype most = ListCoding::Limits::textLength;
    QGuiApplication::clipboard()->setText(QString(most + 10, QChar(u'7')));
    LabelEditor *editor = openEditor();
    for (QLineEdit *field : {editor->titleField(), editor->priceField(), editor->linkField()}) {
        field->setFocus();
        // Without selecting all first, the paste would be added to the text already there, such as
        // "Robot".
        QTest::keySequence(field, QKeySequence::SelectAll);
        QTest::keySequence(field, QKeySequence::Paste);
    }
    editor->close();
    const QString kept(most, QChar(u'7'));
    // Compared inside EXPECT_TRUE so that a failure prints the length, not the whole text.
    for (const QString &text : {gift().title, gift().price, gift().link})
        EXPECT_TRUE(text == kept) << text.size();
    // The clipboard is shared with the tests that follow.
    QGuiApplication::clipboard()->clear();
}

TEST_F(LabelEditorTest, ASaveKeepsWhatHappenedToTheGiftWhileTheEditorWasOpen)
{
    LabelEditor *editor = openEditor();
    // Typed but not saved yet: the store still has the old link when the gift moves.
    typeText(editor->linkField(), QStringLiteral("jouet.fr"));

    // Meanwhile the gift is moved to the front at a new place (a drag, a merge, an undo…).
    WishItem moved = gift();
    moved.center = {400, 700};
    moved.rotation = 12;
    store->update(moved, QStringLiteral("Déplacer le cadeau"), ListStore::Stacking::toFront);
    // The move also changed the gift's index, so a save that remembered its position in the list
    // would hit another gift.
    ASSERT_EQ(store->list().items.back().id, giftA());

    editor->close();
    // Only the typed link may differ from the moved gift. Writing back the whole gift as it was on
    // opening would undo its centre, rotation and place at the front.
    const WishItem &saved = gift();
    EXPECT_EQ(saved.center, (Point{400, 700}));
    EXPECT_EQ(saved.rotation, 12);
    EXPECT_EQ(saved.link, QStringLiteral("jouet.fr"));
    EXPECT_EQ(saved.title, QStringLiteral("Robot"));
    EXPECT_EQ(store->list().items.back().id, giftA());
    EXPECT_EQ(steps(), (QStringList{QStringLiteral("Déplacer le cadeau"), QStringLiteral("Modifier l'étiquette")}));
}

TEST_F(LabelEditorTest, AGiftGoneWhileTheEditorWasOpenIsNotBroughtBack)
{
    LabelEditor *editor = openEditor();
    typeText(editor->titleField(), QStringLiteral(" bleu"));
    // The first item is the gift being edited. It goes while " bleu" is still unsaved.
    store->commit(QStringLiteral("Retirer de la liste"), AnimationSpec::none(),
                  [](WishList &list) { list.items.erase(list.items.begin()); });
    // Copied after the removal, so any change made by closing shows up.
    const WishList before = store->list();
    editor->close();
    EXPECT_EQ(store->list(), before);
    // The one step is the removal; the lost typing leaves none.
    EXPECT_EQ(undo.count(), 1);
}

TEST_F(LabelEditorTest, TheOpenButtonFollowsTheLinkAsItIsTyped)
{
    struct Case {
        QString link;
        std::optional<QString> opens;
    };
    // Blank links hide the button, a link without a scheme gets https, and one that has its scheme
    // is opened as it is, http included.
    const Case cases[] = {
        {QString(), std::nullopt},
        {QStringLiteral("   "), std::nullopt},
        {QStringLiteral("jouet.fr"), QStringLiteral("https://jouet.fr")},
        {QStringLiteral("http://jouet.fr/train"), QStringLiteral("http://jouet.fr/train")},
    };
    for (const Case &c : cases) {
        LabelEditor *editor = openEditor();
        std::vector<QUrl> opened;
        // Takes the place of the real opener, so no browser starts. It refers to this round's
        // local vector, which is one reason the editor is closed before the round ends.
        editor->setUrlOpener([&](const QUrl &url) { opened.push_back(url); });
        typeText(editor->linkField(), c.link);
        // Asks whether the button would show within the editor, whatever the state of the windows
        // around it.
        EXPECT_EQ(editor->openButton()->isVisibleTo(editor), c.opens.has_value()) << c.link.toStdString();
        if (c.opens) {
            QTest::mouseClick(editor->openButton(), Qt::LeftButton);
            ASSERT_EQ(opened.size(), 1u);
            EXPECT_EQ(opened.front().toString(), *c.opens);
        }
        // Emptied before closing so that this link is not saved; the next case would otherwise
        // type after it.
        editor->linkField()->clear();
        editor->close();
    }
}

TEST_F(LabelEditorTest, RemoveSavesTheTypingFirstThenCrumplesTheGiftAway)
{
    LabelEditor *editor = openEditor();
    typeText(editor->titleField(), QStringLiteral(" rouge"));
    QTest::mouseClick(editor->removeButton(), Qt::LeftButton);
    EXPECT_FALSE(editor->isOpen());
    // The edit is recorded at once but the removal is not: the gift stays in the list while it
    // crumples. With the edit as the earlier step, undoing the removal brings the gift back with
    // its new title.
    EXPECT_EQ(steps(), QStringList{QStringLiteral("Modifier l'étiquette")});
    EXPECT_EQ(gift().title, QStringLiteral("Robot rouge"));
    // The removal is recorded only when the whole delay has passed on the test's clock.
    advance(int(ListStore::crumpleDelay.count()));
    EXPECT_EQ(steps(), (QStringList{QStringLiteral("Modifier l'étiquette"), QStringLiteral("Retirer de la liste")}));
    EXPECT_TRUE(std::none_of(store->list().items.begin(), store->list().items.end(),
                             [](const WishItem &i) { return i.id == giftA(); }));
}

TEST_F(LabelEditorTest, OutlivingTheStoreItClosesWithoutSaving)
{
    // On the heap because the test chooses when it dies: after the store, with the editor still
    // open as its child.
    auto *window = new QWidget;
    LabelEditor *editor = LabelEditor::open(*context, giftA(), QRect(200, 200, 120, 90), window);
    typeText(editor->titleField(), QStringLiteral(" bleu"));
    // The context refers to the store, so it goes first.
    context.reset();
    keeper.reset();
    store.reset();
    delete window; // the editor goes with it, still open
    // Closing is still noted, though the typed text has no store left to go to.
    EXPECT_EQ(viewJournal.back(), QStringLiteral("étiquette fermée"));
}

TEST_F(LabelEditorTest, OpensOnTheLeftInRightToLeftWindows)
{
    QWidget window;
    window.setLayoutDirection(Qt::RightToLeft);
    // The gift is placed at 500 rather than 200, which leaves more room on its left. The side
    // follows the window's direction, where the first test, without a window, opens on the right.
    LabelEditor *editor = LabelEditor::open(*context, giftA(), QRect(500, 200, 120, 90), &window);
    EXPECT_EQ(editor->side(), Popover::Side::left);
    editor->close();
}

} // namespace
