// The scissors and download menus of the real tool bar, pressed in the real window: the press
// returns with the menu open, and a choice runs its own entry's action, even once the bar is gone.
#include "ToolbarWindowFixture.h"

#include <QApplication>
#include <QMenu>
#include <QTimer>
#include <QTranslator>

namespace {

struct ToolbarMenuTest : ToolbarWindowFixture {
    // Presses the tool as the pointer would; the menu open once the press was handled. A menu run
    // inside the handler would hold the test there: it is closed after a while, and none is open
    // when the press comes back.
    QMenu *press(const char *symbol)
    {
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, [] {
            if (QWidget *popup = QApplication::activePopupWidget())
                popup->close();
        });
        guard.start(500);
        const QPoint at = tool(symbol)->globalRect().center();
        QTest::mousePress(handle(), Qt::LeftButton, {}, at - origin());
        guard.stop();
        return qobject_cast<QMenu *>(QApplication::activePopupWidget());
    }

    static QAction *entry(QMenu *menu, const QString &text)
    {
        for (QAction *action : menu->actions())
            if (action->text() == text)
                return action;
        return nullptr;
    }
};

TEST_F(ToolbarMenuTest, AChoiceRunsItsEntryOnceTheBarIsGone)
{
    buildWithToolbar();
    QMenu *menu = press("scissors");
    ASSERT_NE(menu, nullptr) << "the press ran the menu to its end";
    const QRect below = tool("scissors")->globalRect();
    EXPECT_EQ(menu->pos(), below.bottomLeft() + QPoint(0, 2));
    QAction *choose = entry(menu, QStringLiteral("Choisir une image sur le Mac…"));
    ASSERT_NE(choose, nullptr);

    view->setToolbar(nullptr); // the bar and its tools are deleted while the menu is open
    bar = nullptr;
    choose->trigger();
    menu->close();
    EXPECT_EQ(ran, QStringList{QStringLiteral("openImages")});
}

TEST_F(ToolbarMenuTest, EachEntryRunsItsOwnAction)
{
    buildWithToolbar();
    const struct {
        const char *symbol;
        const char *entry;
        const char *action;
    } cases[] = {
        {"scissors", "Coller une image  (⌘V)", "paste"},
        {"arrow.down.to.line", "Enregistrer en image (PNG)…", "savePNG"},
        {"arrow.down.to.line", "Enregistrer en PDF…", "savePDF"},
        {"arrow.down.to.line", "Copier l'image (pour la coller ailleurs)", "copyImage"},
        {"arrow.down.to.line", "Imprimer pour la poster au Père Noël…", "printList"},
    };
    for (const auto &c : cases) {
        ran.clear();
        QMenu *menu = press(c.symbol);
        ASSERT_NE(menu, nullptr) << c.entry;
        QAction *action = entry(menu, QString::fromUtf8(c.entry));
        ASSERT_NE(action, nullptr) << c.entry;
        action->trigger();
        menu->close();
        EXPECT_EQ(ran, QStringList{QString::fromLatin1(c.action)}) << c.entry;
        QCoreApplication::processEvents();
    }
}

// In French the menus read as written, the paste entry with its shortcut after one blank.
TEST_F(ToolbarMenuTest, TheEntriesReadWithSingleBlanksInFrench)
{
    struct French final : QTranslator {
        French() { QCoreApplication::installTranslator(this); }
        ~French() override { QCoreApplication::removeTranslator(this); }
    } french;
    ASSERT_TRUE(french.load(QStringLiteral(":/i18n/hollyquill_fr.qm")));
    buildWithToolbar();
    for (const char *symbol : {"scissors", "arrow.down.to.line"}) {
        QMenu *menu = press(symbol);
        ASSERT_NE(menu, nullptr) << symbol;
        for (const QAction *action : menu->actions())
            EXPECT_FALSE(action->text().contains(QStringLiteral("  "))) << action->text().toStdString();
        if (QString::fromLatin1(symbol) == QStringLiteral("scissors")) {
            EXPECT_EQ(menu->actions().first()->text().toStdString(), "Coller une image (Ctrl+V)");
        }
        menu->close();
        QCoreApplication::processEvents();
    }
}

} // namespace
