/*
 * Follows a share from the request to the handover. The chooser receives a file path, a text and a
 * list of entries at once, while a worker makes the picture; the entries' actions then wait for
 * the file or use it directly. A fake chooser keeps the requests, the log collects renders, toasts
 * and handovers, and lines holds the journal, so the tests compare both the content and the order
 * of events. Some tests put in the real menu or desktop services that cannot open anything, and
 * the anchor tests check where the chooser appears.
 */
#include "ExporterFixture.h"

#include "Export/ShareText.h"

#include <QCursor>
#include <QFile>
#include <QMenu>
#include <QRegularExpression>
#include <QTest>
#include <QWidget>

namespace {

QStringList titles(const std::vector<ShareEntry> &entries)
{
    QStringList list;
    for (const ShareEntry &entry : entries)
        list << entry.title;
    return list;
}

// These close the list in every chooser. The order matters: a test below picks copy, PNG and PDF
// by counting back from the end.
const QStringList extras{QStringLiteral("Copier l'image"), QStringLiteral("Enregistrer en PNG…"),
                         QStringLiteral("Enregistrer en PDF…")};

} // namespace

using ExportShare = ExporterFixture;

// The chooser shows at once while the picture is made on the worker; the desktop's entries chosen
// meanwhile wait for it, with the busy card, and hand it over once it is written.
TEST_F(ExportShare, SharesTheFileThenTheText)
{
    exporter->share(std::nullopt, nullptr);
    ASSERT_EQ(shareChooser->requests.size(), 1u);
    // Kept by reference, which works because this test makes no second share that would add a
    // request.
    const ShareRequest &request = shareChooser->requests.front();
    EXPECT_EQ(request.file, QDir(*shareFolder).filePath(QStringLiteral("Mes cadeaux - 2024.png")));
    EXPECT_EQ(request.text, ShareText::make(store->list()));
    EXPECT_EQ(titles(request.entries), QStringList{QStringLiteral("E-mail…")} << QStringLiteral("Ouvrir l'image") << extras);
    EXPECT_EQ(lines, (QStringList{QStringLiteral("partage : on fabrique l'image"),
                                  QStringLiteral("partage : menu affiché")}));
    EXPECT_EQ(store->busyCount(), 0) << "no busy card while nothing waits";

    // Both are chosen before finish(), while the file is still being made. Two waiting choices
    // share one busy card, so the count is 1 and not 2.
    request.entries[0].action();
    request.entries[1].action();
    EXPECT_EQ(store->busyCount(), 1) << "the busy card while the chosen entries wait";
    finish();
    EXPECT_EQ(store->busyCount(), 0);
    EXPECT_EQ(QImage(request.file).size(), QSize(1500, 2120));
    ASSERT_EQ(lines.size(), 3);
    // The time taken varies from run to run, so only its form is checked: seconds with two
    // decimals.
    const QRegularExpression ready(QStringLiteral("^partage : image prête \\(\\d+\\.\\d\\d s\\)$"));
    EXPECT_TRUE(ready.match(lines[2]).hasMatch()) << lines[2].toStdString();
    const QString composed = QStringLiteral("compose ") + request.file + QLatin1Char(' ') + request.text;
    const QString opened = QStringLiteral("open ") + request.file;
    // The choices are carried out in the order they were made, the mail first and the opening
    // second.
    EXPECT_EQ(log->mid(log->size() - 2), (QStringList{composed, opened})) << "handed over once written";

    // Chosen once the picture is there, they hand it over at once.
    request.entries[1].action();
    // There is no finish() in between: the action has to do its work before it returns.
    EXPECT_EQ(log->last(), opened);
}

TEST_F(ExportShare, WithoutMailTheExtrasStillFollowTheDesktopsEntries)
{
    desktop->mail = false;
    exporter->share(std::nullopt, nullptr);
    ASSERT_EQ(shareChooser->requests.size(), 1u);
    EXPECT_EQ(titles(shareChooser->requests.front().entries), QStringList{QStringLiteral("Ouvrir l'image")} << extras);
}

TEST_F(ExportShare, ASecondShareReplacesTheFileAndTheDelegate)
{
    exporter->share(std::nullopt, nullptr);
    finish();
    // A QPointer becomes null when its object is destroyed, so the check below proves that the
    // second share deleted the first delegate.
    const QPointer<SharePickerDelegate> first = exporter->pickerDelegate();
    const QString file = shareChooser->requests.front().file;
    // Cut to 10 bytes, the file no longer reads as a picture. Finding the full size afterwards
    // proves that the second share wrote it again under the same name.
    QFile::resize(file, 10);
    store->setPaper(PaperStyle::kraft);
    exporter->share(std::nullopt, nullptr);
    finish();
    EXPECT_TRUE(first.isNull());
    EXPECT_NE(exporter->pickerDelegate(), nullptr);
    ASSERT_EQ(shareChooser->requests.size(), 2u);
    EXPECT_EQ(shareChooser->requests.back().file, file);
    EXPECT_EQ(QImage(file).size(), QSize(1500, 2120));
    // Hidden files are listed too, so a temporary file left behind under a dotted name would show
    // up.
    EXPECT_EQ(QDir(*shareFolder).entryList(QDir::Files | QDir::Hidden), QStringList{QFileInfo(file).fileName()});
}

// A picture that cannot be made or written is told and closes the chooser; the entries chosen meanwhile
// hand nothing over. Without a share folder nothing is shown.
TEST_F(ExportShare, FailuresAreToldAndCloseTheChooser)
{
    // Each case breaks one step: the render itself, or the writing, by naming a folder that was
    // never created. The toast tells which step failed.
    const struct {
        const char *what;
        bool renderFails;
        QString folder;
        QString toast;
    } cases[] = {
        {"unrenderable", true, *shareFolder, QStringLiteral("toast Impossible de fabriquer l'image 😕")},
        {"unwritable", false, outPath(QStringLiteral("absent")),
         QStringLiteral("toast Impossible de préparer l'envoi 😕")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        renderFails = c.renderFails;
        shareFolder = c.folder;
        log->clear();
        exporter->share(std::nullopt, nullptr);
        ASSERT_FALSE(shareChooser->requests.empty());
        // A copy of the entries, called once while the picture is awaited and once more after the
        // failure.
        const std::vector<ShareEntry> entries = shareChooser->requests.back().entries;
        entries[0].action();
        entries[1].action();
        finish();
        // The order is part of the check: the user is told first, then the chooser closes.
        EXPECT_EQ(log->mid(log->size() - 2), (QStringList{c.toast, QStringLiteral("chooser closed")}));
        EXPECT_EQ(store->busyCount(), 0);
        // A choice made after the failure must not open a file that was never written.
        entries[1].action();
        EXPECT_FALSE(log->join(QLatin1Char('|')).contains(QStringLiteral("open "))) << "nothing handed over";
    }
    renderFails = false;
    // With no folder the share stops before any work: the log holds the toast alone, with no
    // render line.
    shareFolder.reset();
    shareChooser->requests.clear();
    log->clear();
    lines.clear();
    exporter->share(std::nullopt, nullptr);
    EXPECT_EQ(*log, QStringList{QStringLiteral("toast Impossible de préparer l'envoi 😕")});
    EXPECT_TRUE(shareChooser->requests.empty());
    EXPECT_FALSE(lines.contains(QStringLiteral("partage : menu affiché")));
}

TEST_F(ExportShare, ExtraEntriesCallTheExporterWhileItLives)
{
    exporter->share(std::nullopt, nullptr);
    finish();
    const std::vector<ShareEntry> entries = shareChooser->requests.front().entries;
    // Counted from the end, so the desktop's own entries in front do not shift it.
    const ShareEntry copy = entries[entries.size() - 3];
    // With no answer the save chooser counts as cancelled: the two save entries log their question
    // and no render follows.
    chooser->answer.reset();
    log->clear();
    copy.action();
    finish();
    entries[entries.size() - 2].action();
    entries[entries.size() - 1].action();
    EXPECT_EQ(*log, (QStringList{QStringLiteral("render 2.5"),
                                 QStringLiteral("toast Image copiée ! Colle-la dans un message ou sur un réseau social 📋"),
                                 QStringLiteral("ask png"), QStringLiteral("ask pdf")}));
    // The entries outlive the exporter. Calling one afterwards must do nothing, so an action may
    // not rely on the exporter still being there.
    exporter.reset();
    log->clear();
    copy.action();
    EXPECT_TRUE(log->isEmpty());
}

TEST_F(ExportShare, TheMenuJournalsAChoiceOrAClose)
{
    auto menuChooser = std::make_shared<MenuShareChooser>();
    // The exporter takes its parts when it is built, so it is built again around the real menu
    // chooser.
    Exporter::Parts s = parts();
    s.shareChooser = menuChooser;
    exporter = std::make_unique<Exporter>(s);
    // Without mail the menu has four actions: opening the image, then the three extras. Index 1 is
    // therefore the copy, the choice the journal is expected to name.
    desktop->mail = false;
    QWidget window;
    window.resize(656, 920);
    window.show();

    struct Case {
        const char *name;
        Qt::Key key;
        QString line;
    };
    const Case cases[] = {
        {"chosen with the keyboard", Qt::Key_Return, QStringLiteral("partage : choisi « Copier l'image »")},
        {"closed", Qt::Key_Escape, QStringLiteral("partage : menu refermé")},
    };
    for (const Case &c : cases) {
        lines.clear();
        exporter->share(std::nullopt, &window);
        finish();
        QMenu *menu = menuChooser->menu();
        ASSERT_TRUE(menu) << c.name;
        // The key is sent to the menu itself, so the menu has to be on screen first.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(menu)) << c.name;
        EXPECT_EQ(menu->actions().size(), 4) << c.name;
        menu->setActiveAction(menu->actions().at(1));
        QTest::keyClick(menu, c.key);
        QTest::qWait(20);
        QCoreApplication::processEvents();
        // Picture started, menu shown, picture ready, then the choice or the close. The choice
        // comes fourth because finish() runs before the key press.
        ASSERT_EQ(lines.size(), 4) << c.name << lines.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(lines[3], c.line) << c.name;
    }
}

TEST(ShareAnchor, FallbackSquareSitsOnThePapersBottomMiddle)
{
    struct Case {
        QSizeF content;
        QRectF square;
    };
    // In a window 656 wide, 28 points on each side leave a paper 600 wide and 848 high: 22 + 848 -
    // 30 = 840, and (656 - 20) / 2 = 318. In the small window the paper is held at 120 points
    // wide, so y is 22 + 169.6 - 30 = 161.6.
    const Case cases[] = {
        {{656, 920}, {318, 840, 20, 20}},
        {{300, 200}, {140, 22 + 1.4133333333333333 * 120 - 30, 20, 20}}, // the 120-point floor
    };
    for (const Case &c : cases) {
        const QRectF square = ShareAnchor::fallbackSquare(c.content);
        EXPECT_NEAR(square.x(), c.square.x(), 1e-9);
        EXPECT_NEAR(square.y(), c.square.y(), 1e-9);
        EXPECT_EQ(square.size(), c.square.size());
    }
}

TEST(ShareAnchor, ChooserOpensBelowTheAnchorElseOnThePaperElseAtTheCursor)
{
    QWidget window;
    window.resize(656, 920);
    window.move(40, 30);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const QRect anchor(500, 10, 30, 24);
    // The anchor is in screen coordinates: the window stands at (40, 30), yet the result is simply
    // the anchor's left edge and 10 + 24 = 34.
    EXPECT_EQ(ShareAnchor::position(anchor, &window), QPoint(500, 34));
    // The fallback square is in window coordinates and has to be mapped. Its lower edge is 840 +
    // 20 = 860.
    EXPECT_EQ(ShareAnchor::position(std::nullopt, &window), window.mapToGlobal(QPoint(318, 860)));
    QCursor::setPos(123, 456);
    // Compared with the cursor's real position, because some platforms do not let a program move
    // it.
    EXPECT_EQ(ShareAnchor::position(std::nullopt, nullptr), QCursor::pos());
}

TEST_F(ExporterFixture, WithoutAnOpenerTheOpenAndTheRevealAreToldAndJournaled)
{
    // The desktop's real services where nothing can open a file or a folder: no bus, no xdg-open.
    Exporter::Parts bare = parts();
    // Both launchers answer false, as when no program takes the request, and the named bus
    // connection was never opened.
    bare.desktop = std::make_shared<LinuxDesktopServices>(
        QDBusConnection(QStringLiteral("nowhere")), QString(),
        LinuxDesktopServices::Launcher{[](const QUrl &) { return false; },
                                       [](const QString &, const QStringList &) { return false; }});
    Exporter exporting(bare);

    chooser->answer = outPath(QStringLiteral("liste.png"));
    exporting.savePNG();
    finish(exporting);
    // The save itself succeeds. Only showing the folder fails, so the file has to be there
    // although the toast reports a problem.
    EXPECT_TRUE(QFile::exists(*chooser->answer));
    EXPECT_EQ(log->last(), QStringLiteral("toast C'est enregistré, mais je n'arrive pas à ouvrir le dossier 😕"));
    EXPECT_EQ(lines.value(lines.size() - 1), QStringLiteral("export : dossier impossible à ouvrir pour ") + *chooser->answer);

    exporting.share(std::nullopt, nullptr);
    finish(exporting);
    ASSERT_EQ(shareChooser->requests.size(), 1u);
    const ShareRequest &request = shareChooser->requests.front();
    // Looked up by title, since its place in the list depends on whether a mail entry comes before
    // it.
    const auto open = std::find_if(request.entries.begin(), request.entries.end(),
                                   [](const ShareEntry &e) { return e.title == QStringLiteral("Ouvrir l'image"); });
    ASSERT_NE(open, request.entries.end());
    open->action();
    EXPECT_EQ(log->last(), QStringLiteral("toast Je n'arrive pas à ouvrir l'image 😕"));
    EXPECT_EQ(lines.value(lines.size() - 1), QStringLiteral("partage : image impossible à ouvrir : ") + request.file);
}
