/*
 * Checks the on/off preferences against a real INI file: their defaults, the keys they are stored
 * under, how odd stored text is read, and when observers are told. The switches table drives the
 * tests that must hold for each switch, with changeSignal giving the matching signal and observe
 * recording what a view would receive. Preferences works on a QSettings it is handed, so each test
 * declares the settings first and they outlive it.
 */
#include "Model/Preferences.h"

#include <QFile>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <gtest/gtest.h>

namespace {

using Switch = Preferences::Switch;

// GoogleTest makes a new fixture for each test, so each starts with an empty folder and no INI
// file.
struct PreferencesFile : ::testing::Test {
    QTemporaryDir folder;
    QString path() const { return folder.filePath(QStringLiteral("Hollyquill.ini")); }

    // What another run would find in the file.
    QVariant storedValue(const QString &key) const
    {
        // A key that was never set comes back as an invalid QVariant, which is how a test tells
        // "not written" from "false".
        return QSettings(path(), QSettings::IniFormat).value(key);
    }
};

struct SwitchCase {
    Switch which;
    const char *key;
    bool byDefault;
};

// Keys and defaults are spelled out rather than asked of Preferences, so a change to either fails
// the tests.
const SwitchCase switches[] = {
    {Switch::snow, "neige", true},
    {Switch::sounds, "bruitages", true},
    {Switch::pinned, "premierPlan", false},
    {Switch::magicClipboard, "baguetteMagique", false},
};

// Takes a Switch and returns a pointer to a Preferences signal carrying a bool, usable by both
// connect and QSignalSpy. The last enumerator breaks out to the final return, so each path gives a
// signal.
void (Preferences::*changeSignal(Switch which))(bool)
{
    switch (which) {
    case Switch::snow:
        return &Preferences::snowChanged;
    case Switch::sounds:
        return &Preferences::soundsChanged;
    case Switch::pinned:
        return &Preferences::pinnedChanged;
    case Switch::magicClipboard:
        break;
    }
    return &Preferences::magicClipboardChanged;
}

// As a view observes a switch: its value now, then every value announced.
QMetaObject::Connection observe(Preferences &prefs, Switch which, const std::function<void(bool)> &receive)
{
    // This direct call comes before the connection, so the first value recorded is the current one
    // and not an announcement.
    receive(prefs.value(which));
    // Without a context object the slot runs inside the emitting call, so tests can check right
    // after a set. The connection lasts until it is disconnected or prefs is destroyed.
    return QObject::connect(&prefs, changeSignal(which), receive);
}

} // namespace

TEST_F(PreferencesFile, FirstLaunchGivesTheDefaultsAndWritesNothing)
{
    {
        // The inner block destroys both objects before the file is checked, so anything pending in
        // the settings would have been written by then.
        QSettings settings(path(), QSettings::IniFormat);
        Preferences prefs(settings);
        EXPECT_TRUE(prefs.snow());
        EXPECT_TRUE(prefs.sounds());
        EXPECT_FALSE(prefs.pinned());
        EXPECT_FALSE(prefs.magicClipboard());
        for (const SwitchCase &c : switches) {
            EXPECT_EQ(Preferences::key(c.which), QLatin1String(c.key));
            EXPECT_EQ(prefs.value(c.which), c.byDefault);
        }
    }
    EXPECT_TRUE(QSettings(path(), QSettings::IniFormat).allKeys().isEmpty());
}

TEST_F(PreferencesFile, EachSwitchIsKeptUnderItsKeyAcrossRuns)
{
    for (const SwitchCase &c : switches) {
        SCOPED_TRACE(c.key);
        {
            QSettings settings(path(), QSettings::IniFormat);
            Preferences prefs(settings);
            prefs.set(c.which, !c.byDefault);
        }
        // On disk at once, as another process would read it.
        QFile file(path());
        // Raw bytes are read because QSettings objects on the same path share unsaved values
        // within a process, so a second one would not prove that the file was written.
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // The opposite of the default is expected: snow gives "neige=false", pinned gives
        // "premierPlan=true".
        EXPECT_TRUE(file.readAll().contains(QByteArray(c.key) + (c.byDefault ? "=false" : "=true")));
        QSettings reread(path(), QSettings::IniFormat);
        Preferences again(reread);
        EXPECT_EQ(again.value(c.which), !c.byDefault);
        for (const SwitchCase &other : switches) {
            if (other.which != c.which) {
                EXPECT_EQ(again.value(other.which), other.byDefault) << other.key;
            }
        }
        // The file is shared by all rounds, so the default is put back or the next round's check
        // of the other switches would fail.
        again.set(c.which, c.byDefault);
    }
}

TEST_F(PreferencesFile, SettingAnUnchangedValueStillAnnouncesAndWrites)
{
    QSettings settings(path(), QSettings::IniFormat);
    Preferences prefs(settings);
    std::vector<bool> seen;
    observe(prefs, Switch::snow, [&](bool on) { seen.push_back(on); });
    EXPECT_EQ(seen, std::vector<bool>{true});

    // Snow is already true by default, yet this adds a second true to the record and creates the
    // key.
    prefs.setSnow(true);
    EXPECT_EQ(seen, (std::vector<bool>{true, true}));
    EXPECT_EQ(storedValue(QStringLiteral("neige")).toString(), "true");

    prefs.setSnow(false);
    EXPECT_EQ(seen, (std::vector<bool>{true, true, false}));
    // Other switches stay quiet and unwritten.
    EXPECT_FALSE(QSettings(path(), QSettings::IniFormat).contains(QStringLiteral("bruitages")));
}

TEST_F(PreferencesFile, ObserversSeeTheNewValueBeforeItIsWritten)
{
    QSettings settings(path(), QSettings::IniFormat);
    Preferences prefs(settings);
    QVariant onDiskWhenTold;
    bool toldValue = true;
    // Runs twice. The call from observe sets toldValue to false; the one from setPinned sets it to
    // true and looks up the key again, so the checks below concern the announcement. At that
    // moment prefs already returns the new value while the key is still absent.
    observe(prefs, Switch::pinned, [&](bool on) {
        toldValue = on;
        onDiskWhenTold = storedValue(QStringLiteral("premierPlan"));
        EXPECT_EQ(prefs.pinned(), on);
    });
    prefs.setPinned(true);
    EXPECT_TRUE(toldValue);
    EXPECT_FALSE(onDiskWhenTold.isValid());
    EXPECT_EQ(storedValue(QStringLiteral("premierPlan")).toString(), "true");
}

TEST_F(PreferencesFile, StoredValuesAreReadLeniently)
{
    struct Case {
        const char *text;
        bool expected; // for "neige", whose default is true
    };
    // Only the exact lower-case words count; other text falls back to the default. Thus "0" and
    // "FALSE" leave snow on, where a plain conversion to bool would turn it off.
    const Case cases[] = {{"false", false}, {"true", true}, {"0", true},
                          {"FALSE", true},  {"oui", true},  {"", true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        QFile file(path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // QSettings keeps keys that have no group under [General], so "neige" is found without a
        // prefix.
        file.write(QByteArray("[General]\nneige=") + c.text + "\nbaguetteMagique=" + c.text + "\n");
        // Closing flushes the buffered text before QSettings reads the file.
        file.close();
        QSettings settings(path(), QSettings::IniFormat);
        Preferences prefs(settings);
        EXPECT_EQ(prefs.snow(), c.expected);
        // The wand's default is false: only "true" turns it on.
        EXPECT_EQ(prefs.magicClipboard(), QByteArray(c.text) == "true");
    }

    // A value kept with its type in this process reads as that bool.
    auto settings = std::make_unique<QSettings>(path(), QSettings::IniFormat);
    // Drops the keys left by the last case above.
    settings->clear();
    settings->setValue(QStringLiteral("bruitages"), false);
    // 7 is not a bool, so pinned stays at its default, false, although converting 7 would give
    // true.
    settings->setValue(QStringLiteral("premierPlan"), 7);
    Preferences prefs(*settings);
    EXPECT_FALSE(prefs.sounds());
    EXPECT_FALSE(prefs.pinned());
}

TEST_F(PreferencesFile, SubscriptionsPerSwitch)
{
    QSettings settings(path(), QSettings::IniFormat);
    Preferences prefs(settings);
    std::vector<bool> sounds, wand;
    const QMetaObject::Connection s1 = observe(prefs, Switch::sounds, [&](bool on) { sounds.push_back(on); });
    observe(prefs, Switch::magicClipboard, [&](bool on) { wand.push_back(on); });
    prefs.setMagicClipboard(true);
    prefs.setSounds(false);
    // Only the sounds connection is cut, so the later true is missing from its record: true at the
    // start, then false.
    QObject::disconnect(s1);
    prefs.setSounds(true);
    EXPECT_EQ(sounds, (std::vector<bool>{true, false}));
    EXPECT_EQ(wand, (std::vector<bool>{false, true}));
}

TEST_F(PreferencesFile, EachSwitchAnnouncesOnItsOwnSignal)
{
    QSettings settings(path(), QSettings::IniFormat);
    Preferences prefs(settings);
    for (const SwitchCase &c : switches) {
        SCOPED_TRACE(c.key);
        // Spies are made anew each round, so counts start at zero, and in table order, so spies[i]
        // listens for switches[i].
        std::vector<std::unique_ptr<QSignalSpy>> spies;
        for (const SwitchCase &any : switches)
            spies.push_back(std::make_unique<QSignalSpy>(&prefs, changeSignal(any.which)));
        prefs.set(c.which, !c.byDefault);
        for (size_t i = 0; i < spies.size(); ++i) {
            const bool mine = switches[i].which == c.which;
            // Stops the test on a wrong count, since first() below needs a recorded signal.
            ASSERT_EQ(spies[i]->count(), mine ? 1 : 0) << switches[i].key;
            if (mine) {
                EXPECT_EQ(spies[i]->first().value(0).toBool(), !c.byDefault);
            }
        }
    }
}
