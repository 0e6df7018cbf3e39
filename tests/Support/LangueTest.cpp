/*
 * Checks how texts are looked up, how the language choice is stored and acted on, and how the
 * program is started again after a change. The lookup tests compare a text cut at its marker with
 * the whole one, with and without an installed table. The tests on the choice pass one settings
 * object to the code and look at the same stored key through a second one, then follow that choice
 * into the menu, the installed translator, the default locale and Qt's dialogs. The relaunch tests
 * run the real shell script against processes that end, are gone or stay alive.
 */
#include "Support/Langue.h"

#include "TestSupport.h"

#include <QAction>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QFile>
#include <QMenu>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTranslator>
#include <array>
#include <gtest/gtest.h>
#include <memory>
#include <thread>
#include <vector>

namespace {

// The application's settings, as the language choice is kept there.
QSettings appSettings()
{
    // QSettings cannot be copied; returning the temporary directly builds it in the caller.
    // Objects of one process that name the same settings see each other's changes at once, so a
    // value set through this one is visible through the fixture's member without a sync.
    return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Hollyquill"),
                     QStringLiteral("Hollyquill"));
}

const QString choiceKey = QStringLiteral("AppleLanguages");

class LangueChoice : public ::testing::Test {
protected:
    // Names the same organisation, application and format as appSettings(), so both address the
    // same stored values.
    QSettings settings{QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Hollyquill"),
                       QStringLiteral("Hollyquill")};
    // Takes the default locale when the fixture is built, before the test body can change it, and
    // gives it back in TearDown.
    QLocale formats; // installing a table may change the default locale
    // A choice left by an earlier run would otherwise decide the outcome, as the key lives in a
    // file that outlasts the process.
    void SetUp() override { appSettings().remove(choiceKey); }
    void TearDown() override
    {
        appSettings().remove(choiceKey);
        QLocale::setDefault(formats);
    }
};

// The German table of the tests, installed for one test.
class GermanTable : public ::testing::Test {
protected:
    // Installing does not hand over ownership, so the translator has to live as long as it is
    // installed; TearDown takes it out before the member is destroyed.
    QTranslator german;
    void SetUp() override
    {
        // A fatal failure here skips the test body, so no lookup test runs without its table.
        ASSERT_TRUE(german.load(QStringLiteral(":/i18n/hollyquill_de.qm")));
        QCoreApplication::installTranslator(&german);
    }
    void TearDown() override { QCoreApplication::removeTranslator(&german); }
};

// One row of the lookup table: the key, what texte() gives and what texteEntier() gives, all as
// UTF-8.
struct LookupCase {
    const char *key;
    const char *shown;
    const char *shownWhole;
};

} // namespace

TEST(LangueTexte, WithoutTranslationTheKeyIsCutBeforeItsFirstMarker)
{
    EXPECT_EQ(Langue::texte(QStringLiteral("Annuler##undo")), QStringLiteral("Annuler"));
    EXPECT_EQ(Langue::texteEntier(QStringLiteral("Annuler##undo")), QStringLiteral("Annuler##undo"));
}

TEST_F(GermanTable, LookupRules)
{
    // The cut falls at the first marker: "a##b##c" gives "a", and "##seul" gives an empty text. A
    // single "#" is no marker. A translation is not cut even if it holds one, as "Behalten##y"
    // shows, while "Même##x", translated by itself, is cut like an untranslated key.
    const LookupCase cases[] = {
        // no translation
        {"Bonjour", "Bonjour", "Bonjour"},
        {"Fermer##menu", "Fermer", "Fermer##menu"},
        {"##seul", "", "##seul"},
        {"a##b##c", "a", "a##b##c"},
        {"un # seul", "un # seul", "un # seul"},
        {"", "", ""},
        // translated: shown whole, whatever the key holds
        {"Langue du Mac", "Systemsprache", "Systemsprache"},
        {"Annuler##undo", "Rückgängig", "Rückgängig"},
        {"Garder##x", "Behalten##y", "Behalten##y"},
        // a translation equal to its key counts as none
        {"Même##x", "Même", "Même##x"},
        {"Pareil", "Pareil", "Pareil"},
    };
    for (const LookupCase &c : cases) {
        const QString key = QString::fromUtf8(c.key);
        EXPECT_EQ(Langue::texte(key), QString::fromUtf8(c.shown)) << c.key;
        EXPECT_EQ(Langue::texteEntier(key), QString::fromUtf8(c.shownWhole)) << c.key;
    }
}

TEST_F(GermanTable, LookupFromManyThreads)
{
    // An array and not a std::vector<bool>, which packs its values into bits: each thread needs a
    // separate bool it can write through a reference.
    std::array<bool, 8> same{};
    std::vector<std::thread> threads;
    for (bool &ok : same) {
        // The captured reference leads to the array element, not to the loop variable, so it stays
        // valid after the iteration that started the thread.
        threads.emplace_back([&ok] {
            ok = true;
            for (int i = 0; i < 2000; ++i) {
                // One translated and one untranslated key, so both outcomes of the lookup run side
                // by side. Once a comparison fails, ok stays false for the remaining rounds.
                ok = ok && Langue::texte(QStringLiteral("Annuler##undo")) == QStringLiteral("Rückgängig") &&
                     Langue::texte(QStringLiteral("Fermer##menu")) == QStringLiteral("Fermer");
            }
        });
    }
    // The results may be read only after every thread has been joined.
    for (std::thread &thread : threads)
        thread.join();
    for (bool ok : same)
        EXPECT_TRUE(ok);
}

TEST(LangueDisponibles, NamedInThemselvesAndSorted)
{
    using D = Langue::Disponible;
    // "Base" is dropped, and the region does not show in the name: "pt_BR" is "Português". The
    // order follows the names, not the codes, so "ja" comes last.
    const QList<D> expected{
        {QStringLiteral("de"), QStringLiteral("Deutsch")},
        {QStringLiteral("de_DE"), QStringLiteral("Deutsch")},
        {QStringLiteral("fr"), QStringLiteral("Français")},
        {QStringLiteral("pt_BR"), QStringLiteral("Português")},
        {QStringLiteral("zz"), QStringLiteral("Zz")}, // unknown: the code itself
        {QStringLiteral("ja"), QStringLiteral("日本語")},
    };
    EXPECT_EQ(Langue::disponibles({QStringLiteral("ja"), QStringLiteral("fr"), QStringLiteral("Base"),
                                   QStringLiteral("zz"), QStringLiteral("de"), QStringLiteral("pt_BR"),
                                   QStringLiteral("de_DE")}),
              expected);
    // Equal names keep their order.
    const QList<D> reversed = Langue::disponibles({QStringLiteral("de_DE"), QStringLiteral("de")});
    // Stops the test here if the size is wrong, before the elements are indexed.
    ASSERT_EQ(reversed.size(), 2);
    EXPECT_EQ(reversed[0].code, QStringLiteral("de_DE"));
    EXPECT_EQ(Langue::disponibles({QStringLiteral("Base")}), QList<D>{});
}

TEST(LangueDisponibles, TheShippedTables)
{
    // The application ships French; the tests add German.
    EXPECT_EQ(Langue::disponibles(), (QList<Langue::Disponible>{
                                         {QStringLiteral("de"), QStringLiteral("Deutsch")},
                                         {QStringLiteral("fr"), QStringLiteral("Français")},
                                     }));
}

TEST_F(LangueChoice, StoredAsAOneElementListAndRemovedToFollowTheSystem)
{
    EXPECT_EQ(Langue::choisie(settings), std::nullopt);
    // The return value tells whether the stored choice changed; storing no choice over none
    // changes nothing.
    EXPECT_FALSE(Langue::enregistrer(settings, std::nullopt));
    EXPECT_FALSE(appSettings().contains(choiceKey));

    EXPECT_TRUE(Langue::enregistrer(settings, QStringLiteral("de")));
    EXPECT_EQ(Langue::choisie(settings), QStringLiteral("de"));
    // Read through the other settings object, to check the stored form itself and not just what
    // choisie() makes of it.
    EXPECT_EQ(appSettings().value(choiceKey).toStringList(), QStringList{QStringLiteral("de")});
    EXPECT_FALSE(Langue::enregistrer(settings, QStringLiteral("de")));
    EXPECT_TRUE(Langue::enregistrer(settings, QStringLiteral("fr")));
    EXPECT_EQ(Langue::choisie(settings), QStringLiteral("fr"));

    // Going back to the system removes the key altogether; it does not leave an empty value
    // behind.
    EXPECT_TRUE(Langue::enregistrer(settings, std::nullopt));
    EXPECT_FALSE(appSettings().contains(choiceKey));
    EXPECT_EQ(Langue::choisie(settings), std::nullopt);
}

TEST_F(LangueChoice, FirstOfAStoredList)
{
    appSettings().setValue(choiceKey, QStringList{QStringLiteral("ja"), QStringLiteral("de")});
    EXPECT_EQ(Langue::choisie(settings), QStringLiteral("ja"));
    // An empty list counts as no choice.
    appSettings().setValue(choiceKey, QStringList{});
    EXPECT_EQ(Langue::choisie(settings), std::nullopt);
}

TEST_F(LangueChoice, MenuShowsTheChoice)
{
    // A menu entry reduced to what the test compares; a separator becomes "-" without a code. The
    // defaulted comparison lets whole lists be compared at once.
    struct Item {
        QString title;
        QVariant code;
        bool checked;
        bool operator==(const Item &) const = default;
    };
    auto items = [](const QMenu &menu) {
        QList<Item> all;
        for (const QAction *action : menu.actions())
            all.append(action->isSeparator() ? Item{QStringLiteral("-"), {}, false}
                                             : Item{action->text(), action->data(), action->isChecked()});
        return all;
    };

    // The caller owns the returned menu. The callback can stay empty because no item is triggered
    // here.
    std::unique_ptr<QMenu> followed(Langue::menu(settings, {}));
    EXPECT_EQ(followed->title(), QStringLiteral("Langue"));
    EXPECT_EQ(items(*followed), (QList<Item>{
                                    {QStringLiteral("Langue du Mac"), {}, true},
                                    {QStringLiteral("-"), {}, false},
                                    {QStringLiteral("Deutsch"), QStringLiteral("de"), false},
                                    {QStringLiteral("Français"), QStringLiteral("fr"), false},
                                }));

    Langue::enregistrer(settings, QStringLiteral("fr"));
    std::unique_ptr<QMenu> french(Langue::menu(settings, {}));
    EXPECT_EQ(items(*french), (QList<Item>{
                                  {QStringLiteral("Langue du Mac"), {}, false},
                                  {QStringLiteral("-"), {}, false},
                                  {QStringLiteral("Deutsch"), QStringLiteral("de"), false},
                                  {QStringLiteral("Français"), QStringLiteral("fr"), true},
                              }));
}

TEST_F(LangueChoice, AnItemRelaunchesOnlyWhenTheChoiceChanges)
{
    int relaunches = 0;
    std::unique_ptr<QMenu> menu(Langue::menu(settings, [&] { ++relaunches; }));
    // Positions follow the menu's layout: 0 follows the system, 1 is the separator, 2 is Deutsch
    // and 3 is Français.
    const auto pick = [&](int index) { menu->actions().at(index)->trigger(); };
    pick(2); // Deutsch
    EXPECT_EQ(relaunches, 1);
    EXPECT_EQ(Langue::choisie(settings), QStringLiteral("de"));
    EXPECT_TRUE(menu->actions().at(2)->isChecked());
    pick(2); // the same again
    EXPECT_EQ(relaunches, 1);
    // Triggering a checkable action that is already checked would untick it unless it belongs to
    // an exclusive group; the current choice has to keep its mark.
    EXPECT_TRUE(menu->actions().at(2)->isChecked());
    pick(0); // follow the system
    EXPECT_EQ(relaunches, 2);
    EXPECT_EQ(Langue::choisie(settings), std::nullopt);
}

TEST_F(LangueChoice, TranslatorOfTheChosenLanguage)
{
    // The French table serves French and every language without a table of its own: it gives the
    // texts naming macOS keys their Linux wording and leaves the others alone.
    const QString hint = QStringLiteral("… ou copie-la puis fais ⌘V.\nJe m'occupe du découpage !");
    const QString linuxHint = QStringLiteral("… ou copie-la puis fais Ctrl+V.\nJe m'occupe du découpage !");
    const std::optional<QString> choices[] = {std::nullopt, QStringLiteral("fr"), QStringLiteral("zz")};
    for (const std::optional<QString> &choice : choices) {
        SCOPED_TRACE(choice.value_or(QStringLiteral("système")).toStdString());
        Langue::enregistrer(settings, choice);
        // The translator comes back already installed and owned by the caller. It is removed at
        // the end of each round, so that the next choice is tested without the previous table.
        std::unique_ptr<QTranslator> french(Langue::installerTraduction(settings));
        ASSERT_NE(french, nullptr);
        EXPECT_EQ(Langue::texteEntier(hint), linuxHint);
        EXPECT_EQ(Langue::texte(QStringLiteral("Langue")), QStringLiteral("Langue"));
        QCoreApplication::removeTranslator(french.get());
        EXPECT_EQ(Langue::texteEntier(hint), hint);
    }

    Langue::enregistrer(settings, QStringLiteral("de"));
    std::unique_ptr<QTranslator> german(Langue::installerTraduction(settings));
    ASSERT_NE(german, nullptr);
    EXPECT_EQ(Langue::texte(QStringLiteral("Langue")), QStringLiteral("Sprache"));
    QCoreApplication::removeTranslator(german.get());
    EXPECT_EQ(Langue::texte(QStringLiteral("Langue")), QStringLiteral("Langue"));
}

TEST_F(LangueChoice, FormatsFollowTheTableWhereTheSystemLocaleNamesNoLanguage)
{
    // This program runs under C.UTF-8, and again under fr_FR.UTF-8, whose formats stay the system's.
    const bool systemNamesOne = QLocale::system().language() != QLocale::C;
    const std::pair<std::optional<QString>, QString> cases[] = {
        {std::nullopt, QStringLiteral("fr_FR")},
        {QStringLiteral("zz"), QStringLiteral("fr_FR")}, // no table of its own: the French one
        {QStringLiteral("de"), QStringLiteral("de_DE")},
    };
    for (const auto &[choice, formats] : cases) {
        SCOPED_TRACE(choice.value_or(QStringLiteral("système")).toStdString());
        // The previous round may have changed the default locale, so each case starts again from
        // the system's.
        QLocale::setDefault(QLocale::system());
        Langue::enregistrer(settings, choice);
        std::unique_ptr<QTranslator> table(Langue::installerTraduction(settings));
        ASSERT_NE(table, nullptr);
        // A default-constructed QLocale reads the current default. With the choice "de" this
        // expects de_DE under C.UTF-8, but still fr_FR under fr_FR.UTF-8.
        EXPECT_EQ(QLocale().name().toStdString(),
                  (systemNamesOne ? QLocale::system().name() : formats).toStdString());
    }
}

TEST_F(LangueChoice, QtsOwnDialogsSpeakTheLanguageOfTheTable)
{
    // The save dialog as the exports show it: Qt's widgets, their texts from Qt's own table.
    struct Case {
        std::optional<QString> choice;
        QString cancel, lookIn, fileName;
    };
    const Case cases[] = {
        {QStringLiteral("fr"), QStringLiteral("Annuler"), QStringLiteral("Voir dans :"),
         QStringLiteral("Nom de fichier :")},
        {QStringLiteral("zz"), QStringLiteral("Annuler"), QStringLiteral("Voir dans :"),
         QStringLiteral("Nom de fichier :")},
        {QStringLiteral("de"), QStringLiteral("Abbrechen"), QStringLiteral("Suchen in:"),
         QStringLiteral("Dateiname:")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.choice.value_or(QString()).toStdString());
        Langue::enregistrer(settings, c.choice);
        // Declared before the dialog, so it is destroyed after it; a QTranslator takes itself out
        // of the application when destroyed, which leaves the next round without this table.
        std::unique_ptr<QTranslator> table(Langue::installerTraduction(settings));
        ASSERT_NE(table, nullptr);
        QFileDialog dialog;
        // A native dialog would not offer Qt's own buttons and labels as child widgets to find.
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        const auto *buttons = dialog.findChild<QDialogButtonBox *>();
        ASSERT_TRUE(buttons && buttons->button(QDialogButtonBox::Cancel));
        // Drops the "&" that marks a keyboard shortcut: "&Annuler" becomes "Annuler".
        const auto plain = [](QString text) { return text.remove(QLatin1Char('&')); };
        EXPECT_EQ(plain(buttons->button(QDialogButtonBox::Cancel)->text()), c.cancel);
        EXPECT_EQ(plain(dialog.findChild<QLabel *>(QStringLiteral("lookInLabel"))->text()), c.lookIn);
        EXPECT_EQ(plain(dialog.findChild<QLabel *>(QStringLiteral("fileNameLabel"))->text()), c.fileName);
    }
}

namespace {

// Runs the relaunch script with a stand-in program that notes whether the old process was gone.
class Relaunch : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString folder;
    QString program;
    QString marker;

    void SetUp() override
    {
        // The path must stay an argument: a folder name the shell would act on.
        folder = dir.filePath(QStringLiteral("a b $(touch pris) `touch pris` ';touch pris'"));
        ASSERT_TRUE(QDir().mkpath(folder));
        program = folder + QStringLiteral("/Hollyquill");
        marker = dir.filePath(QStringLiteral("lancé"));
        QFile file(program);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // "kill -0" sends no signal and only reports whether the process can still be reached. The
        // program writes "vivant" if it can and "parti" if not.
        file.write(
            "#!/bin/sh\n"
            "if kill -0 \"$ANCIEN\" 2>/dev/null; then echo vivant; else echo parti; fi > \"$MARQUE\"\n");
        // Linux refuses to execute a file that is still open for writing, and closing also flushes
        // the text.
        file.close();
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    // Runs the script against the old process and returns its exit code once it has ended.
    int relaunch(qint64 old, int checks, double interval)
    {
        QProcess script;
        // Setting an environment replaces the inherited one as a whole, so the two variables are
        // added to a copy of it, which keeps PATH for the commands of the script.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("ANCIEN"), QString::number(old));
        env.insert(QStringLiteral("MARQUE"), marker);
        script.setProcessEnvironment(env);
        // A "touch pris" run by mistake would create its file here, where hijacked() looks for it.
        script.setWorkingDirectory(dir.path());
        const QStringList arguments = Langue::argumentsDeRelance(program, old, checks, interval);
        script.start(QStringLiteral("/bin/sh"), arguments);
        // The event loop also reaps the old process when it ends.
        EXPECT_TRUE(TestSupport::waitUntil([&] { return script.state() == QProcess::NotRunning; }, 20000));
        return script.exitCode();
    }

    // Gives the program's note without the newline of echo, or "rien" if there is no marker file.
    QByteArray launched() const
    {
        QFile file(marker);
        return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed() : QByteArray("rien");
    }

    // True if the shell acted on the folder's name: each of its three embedded commands would
    // create "pris".
    bool hijacked() const { return !QDir(dir.path()).entryList({QStringLiteral("pris")}).isEmpty(); }
};

} // namespace

TEST_F(Relaunch, PathAndProcessStayArguments)
{
    // With "sh -c", the words after the script become $0 and $1, so the path and the process
    // number never pass through the shell's parser. The defaults give 150 checks with pauses of
    // 0.2 s, about 30 s in all.
    const QStringList arguments = Langue::argumentsDeRelance(program, 4242);
    ASSERT_EQ(arguments.size(), 4);
    EXPECT_EQ(arguments[0], QStringLiteral("-c"));
    EXPECT_EQ(arguments[2], program);
    EXPECT_EQ(arguments[3], QStringLiteral("4242"));
    EXPECT_FALSE(arguments[1].contains(QStringLiteral("4242")));
    EXPECT_FALSE(arguments[1].contains(program));
    EXPECT_TRUE(arguments[1].contains(QStringLiteral("-lt 150 ")));
    EXPECT_TRUE(arguments[1].contains(QStringLiteral("sleep 0.2;")));
}

TEST_F(Relaunch, StartsOnceTheOldProcessHasEnded)
{
    QProcess old;
    old.start(QStringLiteral("sleep"), {QStringLiteral("0.3")});
    ASSERT_TRUE(old.waitForStarted());
    // 150 checks at 0.02 s allow about 3 s, well beyond the 0.3 s the process lives. It is a child
    // of this test, so "kill -0" would keep finding it after its end until the event loop in
    // relaunch() reaps it.
    EXPECT_EQ(relaunch(old.processId(), 150, 0.02), 0);
    EXPECT_EQ(launched(), QByteArray("parti"));
    EXPECT_FALSE(hijacked());
}

TEST_F(Relaunch, StartsAtOnceWhenTheOldProcessIsGone)
{
    const qint64 neverUsed = 999999999; // above any pid_max
    EXPECT_EQ(relaunch(neverUsed, 1, 0.01), 0);
    EXPECT_EQ(launched(), QByteArray("parti"));
}

TEST_F(Relaunch, NeverStartsASecondInstanceBesideALiveOne)
{
    QProcess old;
    old.start(QStringLiteral("sleep"), {QStringLiteral("30")});
    ASSERT_TRUE(old.waitForStarted());
    // Three checks at 0.01 s run out long before the 30 s sleep ends. The exit code is 0 here too,
    // so only the missing marker shows that nothing was started.
    EXPECT_EQ(relaunch(old.processId(), 3, 0.01), 0);
    EXPECT_EQ(launched(), QByteArray("rien"));
    EXPECT_FALSE(hijacked());
    old.kill();
    old.waitForFinished();
}
