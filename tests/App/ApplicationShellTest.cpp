// The shell on the real sheet window: its menus as a popup, its shortcuts, its keys, the About box.
#include "LaunchedFixture.h"

#include "App/Actions.h"
#include "App/Commands.h"
#include "App/MenuBuilder.h"
#include "Views/Gift/LabelEditor.h"
#include "Views/RootView.h"
#include "Views/Shared/SheetContext.h"
#include "../Model/ModelSamples.h"

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QShortcutEvent>
#include <QTimer>

#include "BundleInfo.h"

namespace {

TEST_F(Launched, TheMenusOpenOnARightClickOnTheMarginAndOnF10)
{
    launch();
    QMenu *popup = MenuBuilder::popupOf(app->menuBar());
    ASSERT_EQ(popup->actions().size(), 5);
    const QRectF paper = window()->rootView()->placement().rect;
    // The third click lands 6 pixels left of the paper, so the margin must be wide enough for that
    // point to stay inside the content.
    ASSERT_GT(paper.left(), 8);
    QWidget *content = window()->rootView()->viewport();
    // Points on both sides of the paper's edge: with its left edge at 40, x = 36 is on the paper
    // and opens nothing, while x = 34 is on the margin and opens the popup.
    const struct {
        QPoint at;
        bool menu;
    } clicks[] = {
        {paper.center().toPoint(), false},
        {QPoint(int(paper.left()) + 4, int(paper.center().y())), false},
        {QPoint(int(paper.left()) - 6, int(paper.center().y())), true},
        {QPoint(int(paper.center().x()), int(paper.bottom()) + 6), true},
    };
    for (const auto &click : clicks) {
        // The click goes to the native window, so Qt itself picks the widget under it, as for real
        // input. The points are in viewport coordinates and have to be mapped to the window first.
        QTest::mouseClick(window()->windowHandle(), Qt::RightButton, {}, content->mapTo(window(), click.at));
        EXPECT_EQ(popup->isVisible(), click.menu) << click.at.x() << "," << click.at.y();
        // An open popup would grab the next click and leave isVisible() true from the round
        // before.
        popup->close();
    }
    QTest::keyClick(window(), Qt::Key_F10);
    EXPECT_TRUE(popup->isVisible());
    popup->close();
}

// Counts the shortcuts the window's actions receive, and keeps their commands from running.
struct ShortcutSpy : QObject {
    QStringList fired;
    int ambiguous = 0;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Other events pass through, so the actions go on working normally apart from their
        // shortcuts.
        if (event->type() != QEvent::Shortcut)
            return false;
        // Qt marks the event ambiguous when several enabled shortcuts claim the same keys. Such a
        // key is counted apart and adds nothing to fired. The cast of watched below holds because
        // the filter is installed on actions only.
        if (static_cast<QShortcutEvent *>(event)->isAmbiguous())
            ++ambiguous;
        else
            fired << static_cast<QAction *>(watched)->text();
        // Swallowing the event here keeps the action from triggering, so Ctrl+Q does not quit and
        // Ctrl+O opens no dialog in the middle of the loop.
        return true;
    }
};

TEST_F(Launched, EveryShortcutOfTheSheetWindowFiresOneItem)
{
    launch();
    window()->activateWindow();
    // Window shortcuts are matched only while their window is active, so the keys below would fire
    // nothing without this wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window()));
    store().addSticker(StickerKind::star); // something to undo
    ShortcutSpy spy;
    // Some actions are children of the window, others of the Actions object, so both are searched.
    // An action found twice would still be counted once, since installing the same filter again
    // replaces the earlier installation.
    QList<QAction *> actions = window()->findChildren<QAction *>();
    actions << app->actions().findChildren<QAction *>();
    for (QAction *action : actions)
        action->installEventFilter(&spy);

    const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
    const Qt::KeyboardModifiers ctrlShift = Qt::ControlModifier | Qt::ShiftModifier;
    const Qt::KeyboardModifiers ctrlAlt = Qt::ControlModifier | Qt::AltModifier;
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        const char *item; // none when no item takes it
    } keys[] = {
        {Qt::Key_H, ctrl, "Masquer"},
        {Qt::Key_H, ctrlAlt, nullptr}, // "Masquer les autres" has no counterpart here
        {Qt::Key_Q, ctrl, "Quitter"},
        {Qt::Key_N, ctrl, "Nouvelle liste…"},
        {Qt::Key_O, ctrl, "Ajouter une image…"},
        {Qt::Key_V, ctrlShift, "Coller une image"},
        {Qt::Key_E, ctrl, "Envoyer ma liste…"},
        {Qt::Key_S, ctrl, "Enregistrer en image (PNG)…"},
        {Qt::Key_S, ctrlShift, "Enregistrer en PDF…"},
        {Qt::Key_C, ctrlShift, "Copier l'image de la liste"},
        {Qt::Key_P, ctrl, "Imprimer…"},
        {Qt::Key_W, ctrl, "Ranger ma liste"},
        {Qt::Key_Z, ctrl, "Annuler"},
        {Qt::Key_Z, ctrlShift, nullptr}, // nothing to redo
        {Qt::Key_X, ctrl, nullptr},      // cut, copy and select all need a text field
        {Qt::Key_C, ctrl, nullptr},
        {Qt::Key_A, ctrl, nullptr},
        {Qt::Key_T, ctrlAlt, "Toujours au premier plan"},
        {Qt::Key_M, ctrlAlt, "Baguette magique (copier = découper)"},
        {Qt::Key_Question, ctrl, "Comment ça marche ?"},
        {Qt::Key_F10, Qt::NoModifier, ""}, // the popup's key, an item without a title
    };
    for (const auto &k : keys) {
        spy.fired.clear();
        QTest::keyClick(window(), k.key, k.modifiers);
        // A null item expects no shortcut at all, while "" expects exactly one from an action
        // without text, as for F10. Comparing whole lists also catches a key that fires two items.
        const QStringList expected = k.item ? QStringList{QString::fromUtf8(k.item)} : QStringList{};
        EXPECT_EQ(spy.fired, expected) << QKeySequence(k.key | k.modifiers).toString().toStdString();
    }
    EXPECT_EQ(spy.ambiguous, 0);

    // Ctrl+V is the sheet's own key: a picture paste, here on an empty clipboard.
    QGuiApplication::clipboard()->clear();
    // The last key of the table left its entry in the list, which would hide whether Ctrl+V fired
    // an item.
    spy.fired.clear();
    QTest::keyClick(window(), Qt::Key_V, ctrl);
    EXPECT_TRUE(spy.fired.isEmpty());
    ASSERT_TRUE(store().toast());
    EXPECT_EQ(store().toast()->text, Commands::emptyClipboardToast());
}

TEST_F(Launched, TheSheetKeysLeaveTheLabelEditorAlone)
{
    WishList list = WishList::makeNew();
    list.items.push_back(ModelSamples::gift("00000000-0000-0000-0000-000000000001", QStringLiteral("Luge")));
    list.items.back().center = {300, 400};
    list.items.back().link = QStringLiteral("https://example.org/luge");
    const QUuid id = list.items.back().id;
    // The list is prepared before the launch finishes, so the sheet starts with one gift of known
    // id and position.
    buildOn(list);
    finishLaunching();
    window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window()));
    store().sheet().select(id);
    // Reads the list afresh at each call, so later checks see the gift's current place and not a
    // copy taken here.
    const auto centre = [this] { return store().list().items.front().center; };
    // One press moves the gift by 2, from x = 300 to 302. This proves that the sheet does react to
    // arrows, without which the unchanged position checked at the end would mean nothing.
    QTest::keyClick(window(), Qt::Key_Right);
    ASSERT_EQ(centre(), (Point{302, 400})) << "the sheet's arrows move the selected gift";

    // The label editor is a window of its own: its field keeps every key.
    app->sheet().context().editLabel(id, QRect(window()->mapToGlobal(QPoint(100, 100)), QSize(80, 80)));
    QWidget *editor = nullptr;
    // The popup may take a few turns of the event loop to appear and give its field the focus; the
    // keys below need that focused field as their target.
    ASSERT_TRUE(TestSupport::waitUntil([&] {
        editor = QApplication::activePopupWidget();
        return editor && editor->isVisible() && editor->focusWidget();
    }));
    auto *field = qobject_cast<QLineEdit *>(editor->focusWidget());
    ASSERT_NE(field, nullptr);
    ASSERT_EQ(field->window(), editor);
    QGuiApplication::clipboard()->setText(QStringLiteral(" rouge"));
    field->setText(QStringLiteral("Luge"));
    // From "Luge" with the cursor at the end: Left goes before the "e", Shift+Right selects it,
    // Delete leaves "Lug", Backspace leaves "Lu", and the paste at the end gives "Lu rouge". A key
    // taken by the sheet instead would change this result.
    QTest::keyClick(field, Qt::Key_Left);
    QTest::keyClick(field, Qt::Key_Right, Qt::ShiftModifier);
    QTest::keyClick(field, Qt::Key_Delete);
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClick(field, Qt::Key_End);
    QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(field->text(), QStringLiteral("Lu rouge"));
    // Nor are they the sheet's on the editor's button.
    auto *labels = qobject_cast<LabelEditor *>(editor);
    ASSERT_NE(labels, nullptr);
    // A button has no use for Delete, unlike a text field, so the key could travel further up. The
    // gift must keep its place, its selection and its entry in the list even then.
    labels->openButton()->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), labels->openButton());
    QTest::keyClick(labels->openButton(), Qt::Key_Left);
    QTest::keyClick(labels->openButton(), Qt::Key_Delete);
    EXPECT_EQ(centre(), (Point{302, 400}));
    ASSERT_EQ(store().list().items.size(), 1u);
    EXPECT_EQ(store().sheet().selection(), std::optional<QUuid>(id));
    // The Ctrl+V typed in the field must not have run the sheet's picture paste as well, which
    // could have answered with a toast.
    EXPECT_FALSE(store().toast());
}

TEST_F(Launched, AboutShowsTheNameAndTheVersion)
{
    launch();
    QString title;
    QString text;
    QTimer closer;
    closer.setInterval(20);
    // The box is read and accepted from a timer because showAbout() is expected to return only
    // once it is closed. If no box appears, title and text stay empty and the checks below fail.
    QObject::connect(&closer, &QTimer::timeout, [&] {
        for (QWidget *top : QApplication::topLevelWidgets()) {
            if (auto *box = qobject_cast<QMessageBox *>(top); box && box->isVisible()) {
                title = box->windowTitle();
                text = box->text() + QLatin1Char('\n') + box->informativeText();
                box->accept();
            }
        }
    });
    closer.start();
    app->commands().showAbout();
    closer.stop();
    EXPECT_EQ(title, QStringLiteral("À propos de Hollyquill"));
    EXPECT_TRUE(text.startsWith(QStringLiteral("Hollyquill ") + QString::fromUtf8(BundleInfo::version)))
        << text.toStdString();
    // With an empty version the prefix check above would pass on the name alone.
    EXPECT_FALSE(QString::fromUtf8(BundleInfo::version).isEmpty());
}

TEST_F(Launched, RestoringWithoutBackupsSaysSoInsteadOfAnEmptyPicker)
{
    launch();
    QAction *restore = nullptr;
    // Only the direct items of the top menus are searched, not submenus; a renamed or moved item
    // stops the test at the assertion below.
    for (QAction *menu : app->menuBar()->actions())
        for (QAction *item : menu->menu()->actions())
            if (item->text() == QStringLiteral("Restaurer une sauvegarde…"))
                restore = item;
    ASSERT_TRUE(restore);
    QStringList pickers; // the folder each picker opened in
    QTimer closer;
    closer.setInterval(20);
    QObject::connect(&closer, &QTimer::timeout, [&] {
        // A picker would hold up trigger() in its own event loop, so it is noted and rejected from
        // the timer. The timer stays on through both triggers, which lets the first one fail
        // cleanly if a picker does open.
        if (auto *picker = qobject_cast<QFileDialog *>(QApplication::activeModalWidget())) {
            pickers << picker->directory().absolutePath();
            picker->reject();
        }
    });
    closer.start();

    // A scratch folder makes no backups; a hidden one still being written is none either.
    const QString backups = dossier.filePath(QStringLiteral("Sauvegardes"));
    ASSERT_TRUE(QDir().mkpath(backups + QStringLiteral("/.2026-12-01-en-cours")));
    // Hidden first, so that the visible window checked below shows that the command brings the
    // sheet out, where its toast can be seen.
    hideSheet();
    restore->trigger();
    EXPECT_TRUE(pickers.isEmpty());
    ASSERT_TRUE(store().toast());
    EXPECT_EQ(store().toast()->text, QStringLiteral("Il n'y a encore aucune sauvegarde à restaurer."));
    EXPECT_TRUE(window()->isVisible());

    // With a day to restore, the picker opens among the days.
    ASSERT_TRUE(QDir().mkpath(backups + QStringLiteral("/2026-12-01")));
    restore->trigger();
    closer.stop();
    // Exactly one entry: the first trigger opened no picker, and the second opened one in the
    // folder that holds the days, not inside a day.
    EXPECT_EQ(pickers, QStringList{backups});
}
} // namespace
