// "Ma feuille" on a real store and real preferences: texts written without undo and saved once
// after typing stops, paper tiles as undo steps, switches bound both ways.
#include "Views/Popovers/SettingsPopover.h"

#include "../../Drawing/Renders.h"
#include "../ViewContextFixture.h"
#include "Drawing/PaperSwatch.h"
#include "Model/ListCoding.h"
#include "Support/Theme.h"
#include "Views/Popovers/GrowingTextEdit.h"
#include "Views/Popovers/PaperTile.h"

#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

namespace {

using Text = ListStore::ListText;
using Switch = Preferences::Switch;

// Reads one text by its key, from the store's list or from a copy read back from disk. There is no
// default case, so a compiler can warn when a new key is not handled; signature leaves the switch
// to reach the final return.
QString textOf(const WishList &list, Text which)
{
    switch (which) {
    case Text::title: return list.title;
    case Text::greeting: return list.greeting;
    case Text::message: return list.message;
    case Text::signature: break;
    }
    return list.signature;
}

// Opens the popover on a sample list for each test and counts the calls to its new-list action.
// The context has to exist before the popover, which is built on it, so SetUp runs the base first
// and TearDown destroys the popover before the base clears up.
struct SettingsPopoverTest : ViewContextFixture {
    std::unique_ptr<SettingsPopover> popover;
    int newLists = 0;

    void SetUp() override
    {
        ViewContextFixture::SetUp();
        openWithContext(sampleList());
        popover = std::make_unique<SettingsPopover>(*context, [this] { ++newLists; });
        popover->popUp(QRect(300, 40, 30, 30), Popover::Side::below);
    }

    void TearDown() override
    {
        popover.reset();
        ViewContextFixture::TearDown();
    }

    QString listText(Text which) const { return textOf(store->list(), which); }
};

TEST_F(SettingsPopoverTest, TypingWritesEachKeyWithoutUndoAndIsSavedOnceTypingStops)
{
    const QUuid id = store->list().id;
    for (const Text which : {Text::title, Text::greeting, Text::signature, Text::message}) {
        // The message is a multi-line field and the others are line edits; the cast gives both
        // branches one type.
        QWidget *field = which == Text::message ? static_cast<QWidget *>(popover->messageField())
                                                : popover->lineField(which);
        const QString before = listText(which);
        const QString typed = before + QStringLiteral(" é€");
        QString expected = before;
        // Three keys, two of them outside ASCII, each checked in the store and on disk before the
        // next.
        for (const QChar c : QStringLiteral(" é€")) {
            field->setFocus();
            typeText(field, QString(c));
            expected += c;
            EXPECT_EQ(listText(which), expected); // the sheet follows each key
            advance(300);                          // each key restarts the wait
            EXPECT_NE(textOf(*onDisk(id), which), expected);
        }
        // The last key was already followed by 300, so this makes 449 and the file is still the
        // old one. One more step reaches 450, the full wait, and the text is saved.
        advance(149);
        EXPECT_NE(textOf(*onDisk(id), which), typed);
        advance(1);
        EXPECT_EQ(textOf(*onDisk(id), which), typed);
    }
    // Twelve keys over four fields, and not one undo step.
    EXPECT_EQ(undo.count(), 0);
}

TEST_F(SettingsPopoverTest, TextsChangedElsewhereShowWithoutMovingTheCursorOrWritingBack)
{
    QLineEdit *title = popover->lineField(Text::title);
    title->setFocus();
    title->setCursorPosition(2);
    // Counted before the changes so that an echo can be seen: two calls to setText must give
    // exactly two emissions, and a field writing its new text back would add more.
    const int emissionsBefore = emitted(QStringLiteral("list"));
    store->setText(Text::title, QStringLiteral("Ma grande liste"));
    store->setText(Text::message, QStringLiteral("Bonjour"));
    EXPECT_EQ(title->text(), QStringLiteral("Ma grande liste"));
    // Replacing a line edit's text normally sends the cursor to the end, so the field has to put
    // it back at 2.
    EXPECT_EQ(title->cursorPosition(), 2);
    EXPECT_EQ(popover->messageField()->toPlainText(), QStringLiteral("Bonjour"));
    EXPECT_EQ(emitted(QStringLiteral("list")), emissionsBefore + 2); // shown, not echoed
}

// A list file holding a longer text would be refused: pasted text is kept up to what a list may hold,
// and the last character may still be typed over once that is reached.
TEST_F(SettingsPopoverTest, APastedTextIsKeptUpToWhatAListMayHold)
{
    const qsizetype most = ListCoding::Limits::textLength;
    // Ten characters too many, so the paste has to be cut.
    QGuiApplication::clipboard()->setText(QString(most + 10, QChar(u'é')));
    for (const Text which : {Text::title, Text::greeting, Text::signature, Text::message}) {
        QWidget *field = which == Text::message ? static_cast<QWidget *>(popover->messageField())
                                                : popover->lineField(which);
        field->setFocus();
        // Selecting everything first makes the paste replace the sample text, so the result is
        // exactly the limit's worth of the pasted character.
        QTest::keySequence(field, QKeySequence::SelectAll);
        QTest::keySequence(field, QKeySequence::Paste);
        // Compared inside EXPECT_TRUE so that a failure prints the field and the length rather
        // than two very long texts.
        EXPECT_TRUE(listText(which) == QString(most, QChar(u'é')))
            << int(which) << ": " << listText(which).size();
        // Frees one place at the limit: of the two marks typed next, the first fills it and the
        // second is refused.
        QTest::keyClick(field, Qt::Key_Backspace);
        typeText(field, QStringLiteral("!!"));
        EXPECT_TRUE(listText(which) == QString(most - 1, QChar(u'é')) + QLatin1Char('!')) << int(which);
    }
    // The clipboard outlives the test, so the long text is not left for others to paste.
    QGuiApplication::clipboard()->clear();
}

TEST_F(SettingsPopoverTest, ATileIsOnePaperStepAndTheSelectedTileNone)
{
    ASSERT_EQ(store->list().paper, PaperStyle::seyes);
    EXPECT_TRUE(popover->tile(PaperStyle::seyes)->isSelected());

    QTest::mouseClick(popover->tile(PaperStyle::kraft), Qt::LeftButton);
    EXPECT_EQ(store->list().paper, PaperStyle::kraft);
    ASSERT_EQ(undo.count(), 1);
    EXPECT_EQ(undo.text(0), QStringLiteral("Changer de papier"));
    EXPECT_TRUE(popover->tile(PaperStyle::kraft)->isSelected());
    EXPECT_FALSE(popover->tile(PaperStyle::seyes)->isSelected());

    // Forgets the sounds of the first click, so that the one checked below can only come from the
    // second.
    sounds.clear();
    QTest::mouseClick(popover->tile(PaperStyle::kraft), Qt::LeftButton);
    EXPECT_EQ(undo.count(), 1);
    EXPECT_EQ(sounds, std::vector<ListStore::Sound>{ListStore::Sound::rustle}); // the click still reached the store

    // Undoing goes through the store, and the tiles must follow it just as they follow a click.
    undo.undo();
    EXPECT_TRUE(popover->tile(PaperStyle::seyes)->isSelected());
    EXPECT_FALSE(popover->tile(PaperStyle::kraft)->isSelected());
}

TEST_F(SettingsPopoverTest, TheSelectedTileGrowsAlongASpring)
{
    PaperTile *kraft = popover->tile(PaperStyle::kraft);
    // The tile selected at opening stands at its full scale straight away, without growing into
    // it.
    EXPECT_EQ(popover->tile(PaperStyle::seyes)->shownScale(), PaperSwatch::selectedScale);
    EXPECT_EQ(kraft->shownScale(), 1.0);
    store->setPaper(PaperStyle::kraft);
    // A short step catches the tile on its way, strictly between the two scales. The long step
    // after it lets the spring settle on the exact end values, for the tile that grows and the one
    // that shrinks.
    clock.advance(0.05);
    EXPECT_GT(kraft->shownScale(), 1.0);
    EXPECT_LT(kraft->shownScale(), PaperSwatch::selectedScale);
    clock.advance(3);
    EXPECT_EQ(kraft->shownScale(), PaperSwatch::selectedScale);
    EXPECT_EQ(popover->tile(PaperStyle::seyes)->shownScale(), 1.0);
}

TEST_F(SettingsPopoverTest, SwitchesAndPreferencesFollowEachOther)
{
    for (const Switch which : {Switch::snow, Switch::sounds, Switch::pinned}) {
        QCheckBox *button = popover->switchButton(which);
        // Read rather than assumed, so the test holds for either default. Setting it back at the
        // end of the turn also proves the path from preference to button.
        const bool start = preferences->value(which);
        EXPECT_EQ(button->isChecked(), start);
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(8, button->height() / 2)); // on its box
        EXPECT_EQ(preferences->value(which), !start);
        EXPECT_EQ(button->isChecked(), !start);
        preferences->set(which, start); // from the menu or the tool bar
        EXPECT_EQ(button->isChecked(), start);
    }
    // None of the three switches may turn this other preference on.
    EXPECT_FALSE(preferences->magicClipboard());
}

TEST_F(SettingsPopoverTest, TheMessageIsTwoToFourLinesHigh)
{
    auto *message = static_cast<GrowingTextEdit *>(popover->messageField());
    // Heights are measured on the field itself, so the expectations follow the font in use. The
    // difference between three lines and two is the height of one.
    const int two = message->heightFor(2);
    const int line = message->heightFor(3) - two;
    // With a line height near zero the cases below would all expect the same height and prove
    // nothing.
    ASSERT_GT(line, 5);
    struct Case {
        QString text;
        int height;
    };
    // Empty and one-line texts still get two lines, and seven lines get four: two + 2 * line. A
    // height of -1 marks the text whose wrapping depends on the font, which is checked by range
    // instead.
    const Case cases[] = {
        {QString(), two},
        {QStringLiteral("Un train"), two},
        {QStringLiteral("Un\ntrain\nrouge"), two + line},
        {QStringLiteral("Un très long petit mot qui ne tient pas sur une ligne et qui continue encore"), -1},
        {QStringLiteral("1\n2\n3\n4\n5\n6\n7"), two + 2 * line},
    };
    for (const Case &c : cases) {
        store->setText(Text::message, c.text);
        if (c.height < 0) { // wrapped: more than one line, at most four
            EXPECT_GT(message->shownLines(), 1);
            EXPECT_GE(message->height(), two);
            EXPECT_LE(message->height(), two + 2 * line);
        } else {
            EXPECT_EQ(message->height(), c.height) << c.text.toStdString();
        }
        // Lets pending layout finish, so that the scroll bar's range belongs to the text just set.
        QCoreApplication::processEvents();
        // Up to four lines everything shows; beyond, it scrolls.
        EXPECT_EQ(message->verticalScrollBar()->maximum() > 0, message->shownLines() > 4) << c.text.toStdString();
    }
}

TEST_F(SettingsPopoverTest, NewListCallsItsActionOnce)
{
    QTest::mouseClick(popover->newListButton(), Qt::LeftButton);
    EXPECT_EQ(newLists, 1);
    EXPECT_EQ(undo.count(), 0);
}

} // namespace

namespace {

// Pixels far from grey: colour ink rather than black text on a light ground.
int colourful(const QImage &image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // Saturation and value run from 0 to 255. Pure red has both at 255 and counts; a mid
            // grey has saturation 0 and does not, and nearly transparent or very dark pixels are
            // left out as well.
            count += c.alpha() > 200 && c.hsvSaturation() > 70 && c.value() > 80 ? 1 : 0;
        }
    }
    return count;
}

TEST_F(SettingsPopoverTest, TheSwatchesShowTheirPaperAndTheSelectedOneItsRedRing)
{
    const QColor red = Color::festiveRed.toQColor();
    // Counts the pixels close to the ring's red instead of exactly equal, since smoothed edges
    // blend with what lies beneath.
    const auto ringPixels = [&](PaperTile *tile) {
        const QImage image = tile->grab().toImage();
        int count = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                count += Renders::distance(image.pixelColor(x, y), red) < 40 ? 1 : 0;
        return count;
    };
    EXPECT_GT(ringPixels(popover->tile(PaperStyle::seyes)), 100);
    EXPECT_EQ(ringPixels(popover->tile(PaperStyle::kraft)), 0);
    // The kraft tile is painted, not left blank: its middle is brown paper.
    const QImage kraft = popover->tile(PaperStyle::kraft)->grab().toImage();
    const QColor middle = kraft.pixelColor(kraft.width() / 2, 4 + 33);
    // White and grey have equal red and blue, so a blank tile fails this; brown has clearly more
    // red.
    EXPECT_GT(middle.red(), middle.blue() + 30);
}

TEST_F(SettingsPopoverTest, TheSwitchesShowTheirEmojiInColour)
{
    // Plain text or an emoji drawn as a black outline would leave almost no coloured pixels, so a
    // handful is enough to tell.
    for (const Switch which : {Switch::snow, Switch::sounds, Switch::pinned})
        EXPECT_GT(colourful(popover->switchButton(which)->grab().toImage()), 8) << int(which);
}

} // namespace
