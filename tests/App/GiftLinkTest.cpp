// A gift's link opened from the real sheet window, by its menu and by the label editor, with the
// desktop's opener standing in: an xdg-open alone on the search path, or no opener at all.
#include "LaunchedFixture.h"

#include "../Model/ModelSamples.h"
#include "Views/Gift/GiftItem.h"
#include "Views/Gift/LabelEditor.h"
#include "Views/RootView.h"
#include "Views/Sheet/BubbleStack.h"
#include "Views/Sheet/SheetScene.h"
#include "Views/Sheet/StatusBubbleItem.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QPushButton>
#include <QTimer>

namespace {

const QUuid giftId = ModelSamples::uuid("00000000-0000-4000-8000-00000000111C");

struct GiftLink : Launched {
    std::optional<QTemporaryDir> bin{std::in_place}; // the search path
    QByteArray path = qgetenv("PATH");

    void TearDown() override
    {
        Launched::TearDown();
        qputenv("PATH", path);
    }

    // An xdg-open that notes the address it was given and ends with that code.
    void openerEnding(int code)
    {
        QFile opener(bin->filePath(QStringLiteral("xdg-open")));
        ASSERT_TRUE(opener.open(QIODevice::WriteOnly));
        opener.write("#!/bin/sh\nprintf '%s\\n' \"$1\" >> \"${0%/*}/ouverts\"\nexit " +
                     QByteArray::number(code) + "\n");
        opener.close();
        opener.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    QStringList opened() const
    {
        QFile noted(bin->filePath(QStringLiteral("ouverts")));
        if (!noted.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(noted.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    void launchOnAGiftWithALink()
    {
        // Nothing else on the path: a browser installed here is never reached.
        qputenv("PATH", QFile::encodeName(bin->path()));
        WishList list = WishList::makeNew();
        list.items.push_back(ModelSamples::gift("00000000-0000-4000-8000-00000000111C", QStringLiteral("Luge")));
        list.items.back().center = {300, 400};
        list.items.back().link = QStringLiteral("jouets.example/luge?couleur=rouge&taille=grande");
        userSettings().setValue(QStringLiteral("tutoVu"), true);
        buildOn(list);
        finishLaunching();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window()));
        window()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window()));
        // The gift comes once its look is painted; until the sheet has faded in, nothing of it takes a click.
        ASSERT_TRUE(TestSupport::waitUntil([this] { return app->sheet().scene().gift(giftId) != nullptr; }));
        const GiftItem *gift = app->sheet().scene().gift(giftId);
        ASSERT_TRUE(TestSupport::waitUntil([gift] { return gift->effectiveOpacity() == 1; }));
    }

    // A right click on the gift: its menu, open.
    QMenu *giftMenu()
    {
        RootView *view = window()->rootView();
        const QPoint at = view->mapFromScene(app->sheet().scene().gift(giftId)->sceneBoundingRect().center());
        QContextMenuEvent click(QContextMenuEvent::Mouse, at, view->viewport()->mapToGlobal(at));
        QApplication::sendEvent(view->viewport(), &click);
        return qobject_cast<QMenu *>(QApplication::activePopupWidget());
    }
    static bool choose(QMenu *menu, const QString &text)
    {
        for (QAction *action : menu->actions()) {
            if (action->text() == text) {
                menu->close();
                action->trigger();
                return true;
            }
        }
        return false;
    }

    // "Ouvrir le lien du cadeau" in the gift's menu, or "Ouvrir le lien" in its label editor.
    void openLink(bool fromEditor)
    {
        QMenu *menu = giftMenu();
        ASSERT_TRUE(menu);
        if (!fromEditor) {
            ASSERT_TRUE(choose(menu, QStringLiteral("Ouvrir le lien du cadeau")));
            return;
        }
        ASSERT_TRUE(choose(menu, QStringLiteral("Écrire son nom, son prix, son lien…")));
        LabelEditor *editor = nullptr;
        ASSERT_TRUE(TestSupport::waitUntil([&] {
            editor = qobject_cast<LabelEditor *>(QApplication::activePopupWidget());
            return editor && editor->isVisible();
        }));
        ASSERT_TRUE(editor->openButton()->isVisible());
        QTest::mouseClick(editor->openButton(), Qt::LeftButton);
    }

    // The text of the bubble the sheet shows now, if any.
    QString bubble() const
    {
        const StatusBubbleItem *toast = app->sheet().scene().bubbles()->toastBubble();
        return toast && toast->isVisible() ? toast->text() : QString();
    }
};

const QString address = QStringLiteral("https://jouets.example/luge?couleur=rouge&taille=grande");
const QString cannotOpen = QStringLiteral("Je n'arrive pas à ouvrir le lien 😕");

TEST_F(GiftLink, WhenNothingOpensTheLinkTheSheetSaysSo)
{
    const struct {
        const char *desktop;
        std::optional<int> opener; // xdg-open's exit code; none: no xdg-open
    } cases[] = {
        {"xdg-open finds no browser", 3},
        {"no xdg-open at all", std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.desktop);
        if (c.opener)
            openerEnding(*c.opener);
        launchOnAGiftWithALink();
        for (const bool fromEditor : {false, true}) {
            SCOPED_TRACE(fromEditor ? "label editor" : "gift menu");
            store().showToast(QStringLiteral("avant"));
            openLink(fromEditor);
            EXPECT_TRUE(TestSupport::waitUntil([this] { return bubble() == cannotOpen; }))
                << bubble().toStdString();
            if (QWidget *popup = QApplication::activePopupWidget())
                popup->close();
        }
        EXPECT_EQ(opened(), (c.opener ? QStringList{address, address} : QStringList{}));
        TearDown();
        SetUp();
        bin.emplace();
    }
}

TEST_F(GiftLink, ALinkTheBrowserTookSaysNothing)
{
    openerEnding(0);
    launchOnAGiftWithALink();
    for (const bool fromEditor : {false, true}) {
        openLink(fromEditor);
        ASSERT_TRUE(TestSupport::waitUntil([&] { return opened().size() == (fromEditor ? 2 : 1); }));
        QTest::qWait(100); // time for a bubble, were one to come
        EXPECT_EQ(bubble(), QString());
    }
    EXPECT_EQ(opened(), (QStringList{address, address}));
}

} // namespace
