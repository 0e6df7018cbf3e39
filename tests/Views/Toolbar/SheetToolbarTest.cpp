// The tool bar: journal lines before actions, silent menus, the switches following their actions, and
// the popovers' toggling, on a real store with recording actions.
#include "Views/Toolbar/SheetToolbar.h"

#include "../Sticker/StickerFixture.h"
#include "Model/ListCoding.h"
#include "Views/Shared/Popover.h"
#include "Views/Sticker/StickerPalette.h"
#include "Views/Toolbar/ToolItem.h"
#include "Views/Toolbar/ToolbarPopups.h"

#include <QAction>
#include <QGraphicsSceneHoverEvent>
#include <QGraphicsSceneMouseEvent>
#include <QMenu>
#include <QTest>

namespace {

// In the order of ToolbarPopover, whose value is used as the index here and in popups and calls: 0
// is stickers, 1 settings, 2 library.
const char *const names[] = {"stickers", "settings", "library"};

// A popup that records what the bar asks of it; dismiss() is the platform closing it.
struct FakePopup final : ToolbarPopup {
    // The fixture's own log, shared by reference, so popup calls, journal lines and actions end up
    // in one sequence whose order can be checked.
    std::vector<QString> &log;
    QString name;
    // Counts every open and is not reset by closing, which is how a test tells a reopening from a
    // popup that was only closed.
    int opened = 0;
    FakePopup(std::vector<QString> &log, QString name) : log(log), name(std::move(name)) {}
    void open(const QRect &) override
    {
        ++opened;
        log.push_back(QStringLiteral("open ") + name);
    }
    // Reports back through closed, as dismiss() does, so the bar learns of both kinds of closing
    // the same way. The check matters because calling an empty std::function throws.
    void close() override
    {
        log.push_back(QStringLiteral("close ") + name);
        if (closed)
            closed();
    }
    // Adds no log line, because the bar did not ask for this closing.
    void dismiss()
    {
        if (closed)
            closed();
    }
};

// The bar runs on a real store, but its actions and popups only write to the log. Tests click
// tools or call the callbacks handed to the popups, then compare the log, the signals and the
// store.
struct SheetToolbarTest : StickerFixture {
    std::vector<QString> log; // journal lines and actions, in order
    std::vector<bool> openSignals;
    // Borrowed pointers: the bar owns the popups, so these are null until the factory has run and
    // must not be used once the bar is reset.
    std::array<FakePopup *, 3> popups{};
    // The callbacks the bar gave each popup; calling them stands in for a user acting inside the
    // popover.
    std::array<ToolbarPopupCalls, 3> calls;
    std::unique_ptr<SheetToolbar> bar;
    // Parent of the recording actions. It lives as long as the fixture, so the actions outlast the
    // bar, which TearDown resets.
    QObject owner;
    std::map<QString, QAction *> made; // the recording actions, by what they log

    // Makes an action that logs its name when triggered. Changing its check mark with setChecked()
    // does not trigger it and so logs nothing.
    QAction *recording(const char *what)
    {
        auto *action = new QAction(&owner);
        const QString name = QString::fromLatin1(what);
        QObject::connect(action, &QAction::triggered, [this, name] { log.push_back(name); });
        made[name] = action;
        return action;
    }

    void SetUp() override
    {
        StickerFixture::SetUp();
        // Must come before the next line: opening the list is what creates the context.
        openWith({});
        context->journal = [this](const QString &line) { log.push_back(line); };
        SheetActions actions;
        actions.paste = recording("paste");
        actions.openImages = recording("openImages");
        actions.savePNG = recording("savePNG");
        actions.savePDF = recording("savePDF");
        actions.savePNG->setText(QStringLiteral("Enregistrer en image (PNG)…")); // the shell's words
        actions.savePDF->setText(QStringLiteral("Enregistrer en PDF…"));
        actions.copyImage = recording("copyImage");
        actions.printList = recording("printList");
        actions.hide = recording("hide");
        actions.hide->setToolTip(QStringLiteral("Ranger la feuille (elle reste dans la barre des menus 🎁)"));
        actions.newList = recording("newList");
        actions.pinned = recording("pinned");
        // Without this a trigger would not flip the check mark and setChecked() would have no
        // effect; the same goes for magic.
        actions.pinned->setCheckable(true);
        actions.magic = recording("magic");
        actions.magic->setCheckable(true);
        // Logs a different word from shareFrom below, so the log shows which of the two a click
        // went through.
        actions.share = recording("shareItem");
        actions.shareFrom = [this](std::optional<QRect>) { log.push_back(QStringLiteral("share")); };
        // Only logs and leaves the magic action unchecked, so a test can tell asking for a flip
        // from the flip itself.
        actions.flipWand = [this] { log.push_back(QStringLiteral("flipWand")); };
        bar = std::make_unique<SheetToolbar>(*context, actions, [this](ToolbarPopover which, const ToolbarPopupCalls &c) {
            // Keeps a pointer and a copy of the callbacks before ownership passes to the bar.
            auto popup = std::make_unique<FakePopup>(log, QString::fromLatin1(names[int(which)]));
            popups[std::size_t(which)] = popup.get();
            calls[std::size_t(which)] = c;
            return popup;
        });
        scene.addItem(bar.get());
        QObject::connect(bar.get(), &SheetToolbar::popoverOpenChanged, [this](bool open) { openSignals.push_back(open); });
    }

    void TearDown() override
    {
        // The bar works with the context and the store, so it goes before the base class takes
        // them down. Deleting it also removes it from the scene.
        bar.reset();
        StickerFixture::TearDown();
    }

    ToolItem *tool(const char *symbol) { return bar->tool(QString::fromLatin1(symbol)); }

    // Returns the entries' texts with a dash for each separator, then triggers every entry, so a
    // caller can check from the log what the entries do and in which order.
    std::vector<QString> menuTitles(const char *symbol)
    {
        QMenu menu;
        tool(symbol)->fillMenu(menu);
        std::vector<QString> titles;
        for (QAction *action : menu.actions()) {
            titles.push_back(action->isSeparator() ? QStringLiteral("—") : action->text());
            EXPECT_TRUE(action->shortcut().isEmpty());
        }
        for (QAction *action : menu.actions())
            action->trigger();
        return titles;
    }

    // Delivers the event directly to the item, past the scene's own hover handling, so it arrives
    // even at a tool that does not accept hover events.
    void hover(ToolItem *item, QEvent::Type type)
    {
        QGraphicsSceneHoverEvent event(type);
        scene.sendEvent(item, &event);
    }
};

using Lines = std::vector<QString>;

TEST_F(SheetToolbarTest, EachToolJournalsItsClickBeforeItsAction)
{
    struct Case {
        const char *symbol;
        Lines expected;
    };
    // The click is journalled first, then the action runs; a popover tool adds a second line after
    // its popup was asked to open. The popovers stay open from one case to the next, and opening
    // another logs no closing.
    const Case cases[] = {
        {"star.fill", {"bouton : star.fill", "open stickers", "planche de gommettes ouverte"}},
        {"paintbrush.pointed.fill", {"bouton : paintbrush.pointed.fill", "open settings", "réglages de la feuille ouverts"}},
        {"square.stack.fill", {"bouton : square.stack.fill", "open library", "mes listes ouvertes"}},
        {"paperplane.fill", {"bouton : paperplane.fill", "share"}},
        {"xmark", {"bouton : xmark", "hide"}},
    };
    for (const Case &c : cases) {
        log.clear();
        tool(c.symbol)->click();
        EXPECT_EQ(log, c.expected) << c.symbol;
    }
    // Ten items 3 apart (nine tools of 30, a divider of 1 with 3 on each side) within 8 and 5.
    EXPECT_EQ(bar->boundingRect(), QRectF(0, 0, 8 + 9 * 30 + 7 + 9 * 3 + 8, 5 + 30 + 5));
    // A tool's position is its centre: 15 into a box of 30 that starts at 8 across and 5 down.
    EXPECT_EQ(bar->tools().front()->pos(), QPointF(8 + 15, 20));
    // The divider sits between these two, so they are 43 apart where plain neighbours are 33.
    EXPECT_EQ(bar->tools()[5]->pos().x() - bar->tools()[4]->pos().x(), 30 + 3 + 7 + 3);
    EXPECT_EQ(tool("star.fill")->toolTip(), QStringLiteral("Coller des gommettes"));
    // This text was set on the hide action in SetUp; the tool takes it from there.
    EXPECT_EQ(tool("xmark")->toolTip(), QStringLiteral("Ranger la feuille (elle reste dans la barre des menus 🎁)"));
    EXPECT_FALSE(tool("star.fill")->isActive()); // popover tools never show the red disc
}

TEST_F(SheetToolbarTest, MenusAreSilentAndHoldTheirEntries)
{
    EXPECT_EQ(menuTitles("scissors"), (Lines{"Coller une image  (⌘V)", "Choisir une image sur le Mac…"}));
    // The first two texts come from the save actions. The copy and print actions were given none,
    // so the menu words those entries itself.
    EXPECT_EQ(menuTitles("arrow.down.to.line"),
              (Lines{"Enregistrer en image (PNG)…", "Enregistrer en PDF…", "Copier l'image (pour la coller ailleurs)", "—",
                     "Imprimer pour la poster au Père Noël…"}));
    // Only the entries' own actions are logged, for both menus in turn; filling a menu writes no
    // journal line.
    EXPECT_EQ(log, (Lines{"paste", "openImages", "savePNG", "savePDF", "copyImage", "printList"}));
    log.clear();
    hover(tool("scissors"), QEvent::GraphicsSceneHoverEnter);
    // The enter event did reach the tool, so the silence is the tool's own doing.
    EXPECT_TRUE(log.empty());
    EXPECT_FALSE(tool("scissors")->acceptHoverEvents());
    EXPECT_EQ(tool("arrow.down.to.line")->toolTip(), QStringLiteral("Télécharger ma liste"));
}

TEST_F(SheetToolbarTest, HoverJournalsOnEnteringOnlyAndGrows)
{
    ToolItem *settings = tool("paintbrush.pointed.fill");
    hover(settings, QEvent::GraphicsSceneHoverEnter);
    EXPECT_EQ(log, (Lines{"survol : paintbrush.pointed.fill"}));
    clock.advance(2);
    EXPECT_NEAR(settings->presentedScale(), 1.1, 1e-9);
    hover(settings, QEvent::GraphicsSceneHoverLeave);
    clock.advance(2);
    // Still the single line from entering: leaving adds none.
    EXPECT_EQ(log.size(), 1u);
    EXPECT_NEAR(settings->presentedScale(), 1, 1e-9);
}

TEST_F(SheetToolbarTest, SwitchesShowTheirActionsAndTheWandFlipsThroughTheShell)
{
    ToolItem *wand = tool("wand.and.stars");
    QAction *magic = made["magic"];
    magic->setToolTip(QStringLiteral("éteinte"));
    EXPECT_EQ(wand->toolTip(), QStringLiteral("éteinte"));
    EXPECT_FALSE(wand->isActive());
    wand->click();
    // The wand calls flipWand and does not trigger the magic action, which would have logged its
    // own name.
    EXPECT_EQ(log, (Lines{"bouton : wand.and.stars", "flipWand"}));
    magic->setChecked(true);
    magic->setToolTip(QStringLiteral("allumée"));
    // The red state follows the action's check mark, whoever set it, and not the click.
    EXPECT_TRUE(wand->isActive());
    EXPECT_EQ(wand->toolTip(), QStringLiteral("allumée"));

    // The pin triggers its action and shows its check mark, set from anywhere.
    log.clear();
    // Taken by position because its symbol, by which tool() finds a tool, changes with the check
    // mark.
    ToolItem *pin = bar->tools()[7];
    pin->click();
    EXPECT_TRUE(made["pinned"]->isChecked());
    EXPECT_EQ(pin->symbol(), QStringLiteral("pin.fill"));
    EXPECT_TRUE(pin->isActive());
    pin->click();
    EXPECT_FALSE(made["pinned"]->isChecked());
    // The journal line is written before the action runs, so each click names the symbol shown at
    // that moment: pin when switching on, pin.fill when switching off.
    EXPECT_EQ(log, (Lines{"bouton : pin", "pinned", "bouton : pin.fill", "pinned"}));
    made["pinned"]->setChecked(true); // from the settings or the menu
    EXPECT_EQ(pin->symbol(), QStringLiteral("pin.fill"));
    EXPECT_TRUE(pin->isActive());
}

TEST_F(SheetToolbarTest, ClickingTheOpenPopoversToolClosesItWithoutReopening)
{
    ToolItem *stickers = tool("star.fill");
    stickers->click();
    // Picks go through the popup's callback and leave the popover open, so only one signal has
    // been sent by the end of the loop.
    for (StickerKind kind : {StickerKind::heart, StickerKind::bell, StickerKind::dotGold})
        calls[0].pick(kind);
    EXPECT_EQ(store->list().stickers.size(), 3u);
    EXPECT_TRUE(bar->isShown(ToolbarPopover::stickers));
    EXPECT_EQ(openSignals, (std::vector<bool>{true}));
    stickers->click();
    EXPECT_FALSE(bar->isShown(ToolbarPopover::stickers));
    // Still 1: the second click closed the popup and did not open it again.
    EXPECT_EQ(popups[0]->opened, 1);
    EXPECT_EQ(openSignals, (std::vector<bool>{true, false}));
    EXPECT_EQ(log.back(), QStringLiteral("planche de gommettes fermée"));

    // The platform closes it (Escape): false once; the click that closed a popup never reaches the
    // tool, and a release without its press does nothing.
    stickers->click();
    popups[0]->dismiss();
    // The dismissal adds exactly one false, although the bar never called close() itself.
    EXPECT_EQ(openSignals, (std::vector<bool>{true, false, true, false}));
    QGraphicsSceneMouseEvent release(QEvent::GraphicsSceneMouseRelease);
    release.setButton(Qt::LeftButton);
    scene.sendEvent(stickers, &release);
    EXPECT_FALSE(bar->isShown(ToolbarPopover::stickers));
    // 2 comes from the two opening clicks; the lone release has not made it 3.
    EXPECT_EQ(popups[0]->opened, 2);
}

// A full sheet says so and takes no more stickers.
TEST_F(SheetToolbarTest, AFullSheetTakesNoMoreStickers)
{
    // One below the limit, so the first pick still fits and the second is the one refused.
    std::vector<Sticker> full(ListCoding::Limits::sheetStickers - 1,
                              Sticker{{}, StickerKind::star, {300, 400}, 40, 0});
    // The copies start with the same empty id, and stickers are told apart by id.
    for (Sticker &sticker : full)
        sticker.id = QUuid::createUuid();
    store->commit(QStringLiteral("Coller"), AnimationSpec::none(),
                  [&full](WishList &list) { list.stickers = full; });
    tool("star.fill")->click();
    calls[0].pick(StickerKind::heart);
    ASSERT_EQ(store->list().stickers.size(), ListCoding::Limits::sheetStickers);
    // Reaching the limit is not refused; the toast comes only with the pick that would pass it.
    EXPECT_FALSE(store->toast());
    calls[0].pick(StickerKind::bell);
    EXPECT_EQ(store->list().stickers.size(), ListCoding::Limits::sheetStickers);
    ASSERT_TRUE(store->toast());
    EXPECT_EQ(store->toast()->text,
              QStringLiteral("Ta feuille est pleine de gommettes ! Enlève-en une pour en coller une autre."));
    EXPECT_TRUE(bar->isShown(ToolbarPopover::stickers));
}

TEST_F(SheetToolbarTest, NewListClosesItsPopoverFirst)
{
    for (ToolbarPopover which : {ToolbarPopover::settings, ToolbarPopover::library}) {
        bar->setShown(which, true);
        // Drops the lines from opening, so that the closing must be the first thing logged.
        log.clear();
        calls[std::size_t(which)].newList();
        // Only the first and last lines are fixed; closing may journal a line of its own between
        // them.
        ASSERT_GE(log.size(), 2u);
        EXPECT_TRUE(log.front().startsWith(QStringLiteral("close "))) << log.front().toStdString();
        EXPECT_EQ(log.back(), QStringLiteral("newList"));
        EXPECT_FALSE(bar->popoverOpen());
    }
    bar->setShown(ToolbarPopover::library, true);
    calls[2].close();
    EXPECT_FALSE(bar->isShown(ToolbarPopover::library));
}

} // namespace

namespace {

// The real popover: the palette hangs from the star tool and stays open across picks; Escape closes
// it once.
TEST_F(SheetToolbarTest, StickerPopoverStaysOpenAcrossPicksUntilEscape)
{
    // Hides the fixture's array of the same name: this popup is built directly, without the bar,
    // and needs only pick.
    ToolbarPopupCalls calls;
    calls.pick = [this](StickerKind kind) { store->addSticker(kind); };
    // Declared before the popup, so it is destroyed after it and the callback's reference stays
    // valid.
    std::vector<int> closings;
    auto popup = stickerPopup(clock, calls);
    auto *real = static_cast<PopoverPopup *>(popup.get());
    popup->closed = [&] { closings.push_back(1); };
    popup->open(QRect(200, 200, 30, 30));
    ASSERT_TRUE(real->popover().isVisible());
    auto *palette = real->popover().findChild<StickerPalette *>();
    ASSERT_NE(palette, nullptr);
    for (int i : {0, 1, 2})
        QTest::mouseClick(palette->tiles()[std::size_t(i)], Qt::LeftButton);
    EXPECT_EQ(store->list().stickers.size(), 3u);
    EXPECT_TRUE(real->popover().isVisible());
    EXPECT_TRUE(closings.empty());
    QTest::keyClick(&real->popover(), Qt::Key_Escape);
    EXPECT_FALSE(real->popover().isVisible());
    // One closing is reported for the key press, not one for hiding and another for Escape.
    EXPECT_EQ(closings.size(), 1u);
    // With this attribute Qt does not replay the press that closed the popup to the widget below,
    // so a click on the star tool closes the palette without opening it again.
    EXPECT_TRUE(real->popover().testAttribute(Qt::WA_NoMouseReplay));
}

} // namespace
