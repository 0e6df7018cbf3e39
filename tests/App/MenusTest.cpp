/*
 * Builds the main menu bar and the status item's menu from one shared set of actions, then
 * compares them row by row with the French text a person sees. Menus counts triggered actions by
 * name in calls, so a test can press a key or set a check mark and see what followed. Edit
 * commands take another path: EditRouter sends them to the focused text field, or to the undo
 * stack when no field has the focus. The translation has to be installed before the actions are
 * made. A last test checks the translated wording on its own, without menus.
 */
#include "App/Actions.h"
#include "App/EditRouter.h"
#include "App/MenuBuilder.h"
#include "App/StatusMenu.h"
#include "Support/Langue.h"

#include <QSettings>
#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QUndoStack>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>

#include <map>

namespace {

// "text|shortcut|c(heckable)v(isible)e(nabled)" per row, "-" for a separator. The shortcut is the one
// the menu shows: the status item's shows only those meant for it.
std::string joined(const QStringList &rows)
{
    // One string with a row per line lets a failed comparison print the differing rows as readable
    // text.
    return rows.join("\n").toStdString();
}

QStringList rows(const QMenu *menu)
{
    QStringList out;
    for (const QAction *a : menu->actions()) {
        if (a->isSeparator()) {
            out << "-";
            continue;
        }
        // Null for the menus of the bar, whose shortcuts are then reported as they are set on the
        // action.
        const auto *status = qobject_cast<const StatusMenu *>(menu);
        // A tab in the shown text separates the title from a shortcut. The same action can thus
        // give "Ranger ma liste|Ctrl+W|ve" in the bar and "Ranger ma liste||ve" here.
        const bool shown = !status || status->shownText(a).contains(QLatin1Char('\t'));
        out << QStringLiteral("%1|%2|%3%4%5")
                   .arg(a->text(), shown ? a->shortcut().toString(QKeySequence::PortableText) : QString(),
                        a->isCheckable() ? "c" : "", a->isVisible() ? "v" : "", a->isEnabled() ? "e" : "");
    }
    return out;
}

bool frenchInstalled()
{
    // Static, so the installation runs once per process and every later Menus reuses its result.
    static const bool french = Langue::installerTraduction(QSettings(QSettings::IniFormat, QSettings::UserScope,
                                                                     QStringLiteral("Hollyquill"),
                                                                     QStringLiteral("Hollyquill"))) != nullptr;
    return french;
}

// Members are built in the order they are declared and destroyed in reverse, and that order
// matters: calls is there before the actions whose handlers write to it and outlives them, and
// undo exists before edit takes its address.
struct Menus {
    QWidget window{nullptr, Qt::FramelessWindowHint};
    QUndoStack undo;
    // Reading a name that was never counted inserts it with 0, so a test can compare any name
    // without checking first that it exists.
    std::map<std::string, int> calls;
    bool french = frenchInstalled(); // before the actions take their words
    Actions actions;
    EditRouter edit{&undo, [this] { ++calls["paste"]; }};
    QMenuBar *bar = nullptr;
    QMenu *status = nullptr;

    QSettings settings{QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Hollyquill"),
                       QStringLiteral("Hollyquill")};

    explicit Menus(MenuBuilder::Options options)
    {
        // options is this constructor's own copy, so callers give only the two flags and the
        // pointer leads to the settings member.
        options.settings = &settings;
        // The expected rows are French, so a missing translation is reported here before it shows
        // up as many differing rows. A constructor can't use the ASSERT_ macros, hence EXPECT_.
        EXPECT_TRUE(french);
        // openImages and chooseImage share the name "open", while the two share actions are
        // counted apart, which tells which of them ran.
        const std::pair<QAction *, const char *> named[] = {
            {actions.about, "about"}, {actions.checkForUpdates, "updates"}, {actions.hide, "hide"},
            {actions.quit, "quit"}, {actions.newList, "new"}, {actions.openImages, "open"},
            {actions.chooseImage, "open"}, {actions.pasteImage, "pasteImage"}, {actions.savePNG, "png"},
            {actions.savePDF, "pdf"}, {actions.copyListImage, "copy"}, {actions.printList, "print"},
            {actions.cloud, "icloud"}, {actions.restoreBackup, "restore"}, {actions.showHide, "toggleSheet"},
            {actions.shareList, "shareMain"}, {actions.shareFromStatus, "shareStatus"}, {actions.snow, "snow"},
            {actions.sounds, "sounds"}, {actions.pinned, "pinned"}, {actions.magic, "magic"},
            {actions.tutorial, "tutorial"}};
        // name is copied into the handler because the table it refers to is gone once the
        // constructor returns.
        for (const auto &[action, name] : named)
            QObject::connect(action, &QAction::triggered, [this, name = name] { ++calls[name]; });
        using Edit = EditRouter::Command;
        // The first entry spells out std::pair so that the element type of the list can be
        // deduced; the others convert to it.
        for (const auto &[action, command] : {std::pair{actions.undo, Edit::undo}, {actions.redo, Edit::redo},
                                              {actions.cut, Edit::cut}, {actions.copy, Edit::copy},
                                              {actions.paste, Edit::paste}, {actions.selectAll, Edit::selectAll}})
            edit.attach(action, command);
        bar = MenuBuilder::mainMenu(&window, actions, options);
        status = MenuBuilder::statusMenu(actions, &window);
    }
    // Counts from 0 in the order of the bar; i must be below its number of menus.
    QMenu *menu(int i) const { return bar->actions().at(i)->menu(); }
};

// Shared by the four set-ups. The test replaces row 11, counting from 0 with separators included,
// so a row added above it moves that index.
const QStringList file = {
    "Nouvelle liste…|Ctrl+N|ve", "Ajouter une image…|Ctrl+O|ve", "Coller une image|Ctrl+Shift+V|ve", "-",
    "Envoyer ma liste…|Ctrl+E|ve", "Enregistrer en image (PNG)…|Ctrl+S|ve", "Enregistrer en PDF…|Ctrl+Shift+S|ve",
    "Copier l'image de la liste|Ctrl+Shift+C|ve", "-", "Imprimer…|Ctrl+P|ve", "-",
    "Synchroniser avec le dossier du nuage||cve", "Restaurer une sauvegarde…||ve", "-", "Ranger ma liste|Ctrl+W|ve"};

TEST(Menus, FourSetUpsGiveTheExpectedRows)
{
    for (const bool configured : {false, true}) {
        for (const bool scratch : {false, true}) {
            Menus m({configured, scratch});
            // Fatal, because menu(0) to menu(4) below would otherwise index past the end of the
            // bar.
            ASSERT_EQ(m.bar->actions().size(), 5);
            QStringList app = {"À propos de Hollyquill||ve"};
            if (configured)
                app << "Rechercher les mises à jour…||ve";
            app << "-" << "Masquer|Ctrl+H|ve" << "Masquer les autres|Ctrl+Alt+H|v" << "Tout afficher||v" << "-"
                << "Quitter|Ctrl+Q|ve";
            EXPECT_EQ(joined(rows(m.menu(0))), joined(app));
            QStringList files = file;
            if (scratch)
                files[11] = "Synchroniser avec le dossier du nuage||c"; // hidden, so never enabled
            EXPECT_EQ(joined(rows(m.menu(1))), joined(files));
            // With an empty undo stack and no focused text field, "Coller" is the only enabled
            // edit command.
            EXPECT_EQ(joined(rows(m.menu(2))), joined(QStringList({"Annuler|Ctrl+Z|v", "Rétablir|Ctrl+Shift+Z|v", "-",
                                                    "Couper|Ctrl+X|v", "Copier|Ctrl+C|v", "Coller|Ctrl+V|ve",
                                                    "Tout sélectionner|Ctrl+A|v"})));
            const QStringList view = rows(m.menu(3));
            EXPECT_EQ(view.mid(0, 6),
                      QStringList({"Neige qui tombe||cve", "Bruitages||cve", "Toujours au premier plan|Ctrl+Alt+T|cve",
                                   "-", "Baguette magique (copier = découper)|Ctrl+Alt+M|cve", "-"}));
            // The row after the last separator is only counted here, its text is not compared.
            EXPECT_EQ(view.size(), 7);
            EXPECT_EQ(joined(rows(m.menu(4))), joined(QStringList({"Comment ça marche ?|Ctrl+?|ve"})));
        }
    }
}

TEST(Menus, StatusMenuRowsShowTheMainMenusActions)
{
    Menus m({false, false});
    EXPECT_EQ(joined(rows(m.status)), joined(QStringList({"Ranger ma liste||ve", "-", "Coller une image||ve", "Choisir une image…||ve",
                           "Baguette magique (copier = découper)||cve", "-", "Envoyer ma liste…||ve",
                           "Enregistrer en image (PNG)…||ve", "Enregistrer en PDF…||ve",
                           "Copier l'image de la liste||ve", "Imprimer…||ve", "-", "Neige qui tombe||cve",
                           "Bruitages||cve", "Toujours au premier plan||cve", "-", "Quitter|Ctrl+Q|ve"})));

    // A check mark set once shows in both menus; the show/hide title likewise.
    m.actions.snow->setChecked(true);
    // Counts the checked rows with this title over both menus: 2 means that each shows the mark, 1
    // that they disagree.
    const auto checked = [&](const QString &title) {
        int n = 0;
        for (QMenu *menu : {m.menu(3), m.status})
            for (QAction *a : menu->actions())
                n += a->text() == title && a->isChecked();
        return n;
    };
    EXPECT_EQ(checked("Neige qui tombe"), 2);
    m.actions.snow->setChecked(false);
    EXPECT_EQ(checked("Neige qui tombe"), 0);
    m.actions.setSheetShown(false);
    EXPECT_EQ(m.status->actions().first()->text(), "Sortir ma liste");
    EXPECT_EQ(m.menu(1)->actions().last()->text(), "Sortir ma liste");
}

TEST(Menus, EveryShortcutFiresOnceWithNoMenuShown)
{
    Menus m({true, false});
    m.window.resize(300, 300);
    m.window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&m.window));
    m.window.activateWindow();
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        const char *call;
    } keys[] = {
        {Qt::Key_N, Qt::ControlModifier, "new"},
        {Qt::Key_O, Qt::ControlModifier, "open"},
        {Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier, "pasteImage"},
        {Qt::Key_E, Qt::ControlModifier, "shareMain"},
        {Qt::Key_S, Qt::ControlModifier, "png"},
        {Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier, "pdf"},
        {Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier, "copy"},
        {Qt::Key_P, Qt::ControlModifier, "print"},
        {Qt::Key_W, Qt::ControlModifier, "toggleSheet"},
        {Qt::Key_T, Qt::ControlModifier | Qt::AltModifier, "pinned"},
        {Qt::Key_M, Qt::ControlModifier | Qt::AltModifier, "magic"},
        {Qt::Key_H, Qt::ControlModifier, "hide"},
        {Qt::Key_Q, Qt::ControlModifier, "quit"},
    };
    // Comparing with the count before the key catches both a shortcut that does nothing and one
    // that fires twice.
    for (const auto &k : keys) {
        const int before = m.calls[k.call];
        QTest::keyClick(&m.window, k.key, k.modifiers);
        EXPECT_EQ(m.calls[k.call], before + 1) << k.call;
    }
    int total = 0;
    for (const auto &[name, n] : m.calls)
        total += n;
    // Catches a key that also runs something else: if Ctrl+S triggered "pdf" besides "png", its
    // own check would pass but the total would be 14 for 13 keys.
    EXPECT_EQ(total, int(std::size(keys)));
    // Ctrl+V on the sheet is the key monitor's: the "Coller" item only shows it.
    QTest::keyClick(&m.window, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(m.calls["paste"], 0);
    EXPECT_EQ(m.actions.paste->shortcut(), QKeySequence(QStringLiteral("Ctrl+V")));
}

TEST(Menus, EditItemsGoToAFocusedTextField)
{
    Menus m({false, false});
    auto *layout = new QVBoxLayout(&m.window);
    auto *field = new QLineEdit(&m.window);
    layout->addWidget(field);
    m.window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&m.window));
    m.window.activateWindow();
    field->setFocus();
    QTest::keyClicks(field, "abc");
    // The line edit joins the three typed letters into one undo step, so a single Ctrl+Z empties
    // it.
    QTest::keyClick(field, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(field->text(), "");
    EXPECT_EQ(m.calls["paste"], 0);
    // Run through the router while the field has the focus: the text comes back from the field's
    // own history, the sheet's stack being empty.
    m.edit.run(EditRouter::Command::redo);
    EXPECT_EQ(field->text(), "abc");

    // No text field: undo goes to the sheet's stack.
    field->clearFocus();
    m.window.setFocus();
    // Pushing moves the stack's index from 0 to 1, so the 0 expected below proves that the undo
    // reached this stack. The stack owns the command.
    m.undo.push(new QUndoCommand("step"));
    m.edit.refresh();
    m.edit.run(EditRouter::Command::undo);
    EXPECT_EQ(m.undo.index(), 0);
}

} // namespace

namespace {

TEST(FrenchTable, TextsNamingTheMacSayTheirLinuxForm)
{
    // This test makes no Menus, so it installs the translation itself and can run alone.
    ASSERT_TRUE(Langue::installerTraduction(QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Hollyquill"), QStringLiteral("Hollyquill"))));
    for (const char *key : {"Tout est enregistré tout seul sur ce Mac, sans compte.",
                            "Synchro iCloud désactivée : tes listes restent sur ce Mac.",
                            "Synchro iCloud activée : tes listes sont dans iCloud Drive, sur tous tes Mac.",
                            "Ta liste vient d'être mise à jour sur un autre Mac.",
                            "Cette liste a été jetée sur un autre Mac.",
                            "Active iCloud Drive dans Réglages Système → ton nom → iCloud, puis réessaie.",
                            "Synchroniser avec iCloud Drive"}) {
        const QString shown = Langue::texte(QString::fromUtf8(key));
        // Each key holds at least one of these words, so a text shown back untranslated fails.
        EXPECT_FALSE(shown.contains("Mac") || shown.contains("iCloud") || shown.contains("Réglages Système"))
            << shown.toStdString();
    }
}

} // namespace
