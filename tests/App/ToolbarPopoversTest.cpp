// The application's own tool bar and status menu on the real sheet window: the settings popover as
// the brush tool opens it, and the share chooser opened from the status menu.
#include "LaunchedFixture.h"

#include "Export/ShareChooser.h"
#include "Views/Popovers/SettingsPopover.h"
#include "Views/RootView.h"
#include "Views/Shared/SheetContext.h"
#include "Views/Toolbar/SheetToolbar.h"
#include "Views/Toolbar/ToolItem.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>

namespace {

using Text = ListStore::ListText;

struct LaunchedToolbar : Launched {
    SheetToolbar *bar = nullptr;

    void launchSeen()
    {
        launch({{QStringLiteral("tutoVu"), true}});
        bar = qobject_cast<SheetToolbar *>(window()->rootView()->toolbar());
        ASSERT_NE(bar, nullptr);
        // Until the sheet has faded in, nothing of it takes a click.
        ASSERT_TRUE(TestSupport::waitUntil([this] { return bar->effectiveOpacity() == 1; }));
    }

    // A click on the tool, as the pointer gives it to the window; the popup it opened, if any.
    Popover *clickTool(const char *symbol)
    {
        const QPoint at = bar->tool(QString::fromLatin1(symbol))->globalRect().center();
        QTest::mouseClick(window()->windowHandle(), Qt::LeftButton, {}, window()->mapFromGlobal(at));
        QCoreApplication::processEvents();
        return qobject_cast<Popover *>(QApplication::activePopupWidget());
    }
};

// The settings content of a popup: the popup itself, or what it holds.
SettingsPopover *settingsIn(Popover *popup)
{
    if (auto *settings = qobject_cast<SettingsPopover *>(popup))
        return settings;
    return popup ? popup->findChild<SettingsPopover *>() : nullptr;
}

TEST_F(LaunchedToolbar, TheSettingsPopoverIsOnePanelThatEscapeInAFieldClosesWhole)
{
    launchSeen();
    std::vector<QSize> sizes;
    for (const Text which : {Text::title, Text::greeting, Text::message, Text::signature}) {
        Popover *shown = clickTool("paintbrush.pointed.fill");
        ASSERT_NE(shown, nullptr);
        EXPECT_TRUE(shown->findChildren<Popover *>().isEmpty()) << "a second panel inside the popover";
        SettingsPopover *settings = settingsIn(shown);
        ASSERT_NE(settings, nullptr);
        sizes.push_back(shown->size());
        EXPECT_TRUE(settings->newListButton()->isVisible());
        ASSERT_TRUE(bar->isShown(ToolbarPopover::settings));

        QWidget *field = which == Text::message ? static_cast<QWidget *>(settings->messageField())
                                                : settings->lineField(which);
        QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(20, 8));
        ASSERT_TRUE(field->hasFocus()) << int(which);
        QTest::keyClick(field, Qt::Key_Escape);
        EXPECT_FALSE(shown->isVisible()) << int(which);
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << int(which);
        EXPECT_FALSE(bar->isShown(ToolbarPopover::settings)) << int(which);
        if (shown->isVisible())
            shown->close();
    }
    // Each opening at the size of the popover alone, as its gallery plate shows it.
    SettingsPopover plate(app->sheet().context(), {});
    plate.popUp(QRect(300, 40, 30, 30), Popover::Side::below);
    EXPECT_EQ(sizes, std::vector<QSize>(4, plate.size()));
    plate.close();
}

TEST_F(LaunchedToolbar, ALongMessageScrollsBesideItsLinesNotUnderThem)
{
    launchSeen();
    store().setText(Text::message, QStringLiteral("Cette année j'ai été très sage et j'ai rangé ma chambre presque "
                                                  "tous les jours, promis, et j'ai aussi aidé papa à faire la "
                                                  "vaisselle tous les soirs sans bouder une seule fois, et encore "
                                                  "plein de choses gentilles pour tout le monde."));
    Popover *shown = clickTool("paintbrush.pointed.fill");
    ASSERT_NE(shown, nullptr);
    SettingsPopover *settings = settingsIn(shown);
    ASSERT_NE(settings, nullptr);
    QPlainTextEdit *message = settings->messageField();
    QCoreApplication::processEvents();
    const QScrollBar *bar = message->verticalScrollBar();
    ASSERT_TRUE(bar->isVisible());
    // Every line ends within the viewport, which ends where the scroll bar begins.
    const QRect viewport = message->viewport()->geometry();
    EXPECT_LE(viewport.right(), bar->mapTo(message, QPoint(0, 0)).x());
    const qreal margin = message->document()->documentMargin();
    for (QTextBlock block = message->document()->begin(); block.isValid(); block = block.next()) {
        for (int i = 0; i < block.layout()->lineCount(); ++i) {
            const QTextLine line = block.layout()->lineAt(i);
            EXPECT_LE(margin + line.x() + line.naturalTextWidth(), viewport.width()) << i;
        }
    }
    shown->close();
}

// The window's own square for sharing: where the chooser goes when no anchor is given.
QPoint sheetShareSpot(const QWidget *window)
{
    return window->mapToGlobal(ShareAnchor::fallbackSquare(window->size()).bottomLeft().toPoint());
}

TEST_F(LaunchedToolbar, SharingFromTheStatusMenuWithoutATrayPlaceGoesWhereTheMainMenuPutsIt)
{
    launchSeen();
    // Offscreen there is no tray: the status item tells no place.
    ASSERT_FALSE(app->delegate().statusItem()->anchor());
    const auto chooserFrom = [](QAction *item) -> std::optional<QPoint> {
        if (!item)
            return std::nullopt;
        item->trigger();
        auto *chooser = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!chooser)
            return std::nullopt;
        const QPoint at = chooser->pos();
        chooser->close();
        return at;
    };
    const std::optional<QPoint> fromMain = chooserFrom(mainItem(1, QStringLiteral("Envoyer ma liste…")));
    const std::optional<QPoint> fromStatus = chooserFrom(statusItem(QStringLiteral("Envoyer ma liste…")));
    ASSERT_TRUE(fromMain && fromStatus);
    EXPECT_EQ(*fromStatus, *fromMain);
    const QRect screen = window()->screen()->availableGeometry();
    const QPoint spot = sheetShareSpot(window());
    if (screen.contains(spot + QPoint(200, 200))) { // the menu was not slid back onto the screen
        EXPECT_EQ(*fromStatus, spot);
    }
    EXPECT_GT(fromStatus->x(), screen.left() + 20);
}

} // namespace
