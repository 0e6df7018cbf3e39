/*
 * Checks the journal from both sides: switched off in this process, where it must build no message
 * and read no clock, and switched on in child processes. JournalRun::run() starts the child on a
 * named scenario with HOLLYQUILL_JOURNAL set, by default, to a file in a temporary folder. When
 * the child has ended, entries() reads that file back into times and messages, and messages()
 * keeps the text alone for comparison. The exit code is checked first, since the file proves
 * nothing if the scenario failed.
 */
#include "App/Journal.h"

#include <QDateTime>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <atomic>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

std::atomic<int> clockReads{0};
// Takes the place of the real clock through setClock(). The time it returns does not matter; the
// test reads the number of calls.
double countingClock()
{
    ++clockReads;
    return 0.0;
}

} // namespace

// This process runs with the journal off.
TEST(JournalOff, BuildsNothingAndReadsNoClock)
{
    ASSERT_FALSE(Journal::isOn());
    bool built = false;
    Journal::note([&built] {
        built = true;
        return QStringLiteral("jamais");
    });
    EXPECT_FALSE(built);

    Journal::setClock(countingClock);
    int runs = 0;
    // The work runs even with the journal off, and its result comes back: runs becomes 1, so 10.
    // The second call covers work that returns nothing and brings runs to 2.
    const int result = Journal::timed(QStringLiteral("pas"), 0.0, [&runs] { return ++runs * 10; });
    Journal::timed(QStringLiteral("rien"), 0.0, [&runs] { ++runs; });
    // Put back before the checks, so later tests in this process do not use the counting clock.
    Journal::setClock(nullptr);
    EXPECT_EQ(result, 10);
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(clockReads.load(), 0);

    Journal::describeViews(nullptr, QStringLiteral("rien"));
    Journal::flush(); // returns at once
}

namespace {

struct ChildRun {
    // Stays -1 when the child does not start, crashes or runs out of time, so a check for 0 fails
    // in those cases too.
    int exitCode = -1;
    QString out;
    QString err;
};

// One journal entry: its time and its message (which may span lines).
struct Entry {
    double time = 0;
    QString message;
};

class JournalRun : public ::testing::Test {
protected:
    QTemporaryDir dir;
    // Built from dir, so it must be declared after it. Each test gets a fresh fixture and so a
    // folder of its own.
    QString path = dir.filePath(QStringLiteral("journal.txt"));

    // A path sets the variable, an empty string sets it to empty, and nullopt removes it, so that
    // an inherited value cannot reach the child. The rest of the environment is passed on, LC_ALL
    // included.
    ChildRun run(const QString &scenario, const std::optional<QString> &journal)
    {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        if (journal)
            env.insert(QStringLiteral("HOLLYQUILL_JOURNAL"), *journal);
        else
            env.remove(QStringLiteral("HOLLYQUILL_JOURNAL"));
        child.setProcessEnvironment(env);
        child.start(QStringLiteral(JOURNAL_CHILD), {scenario});
        ChildRun result;
        // A failed start also makes waitForFinished() return false. A child still running after 60
        // seconds is killed when the QProcess is destroyed.
        if (!child.waitForFinished(60000) || child.exitStatus() != QProcess::NormalExit)
            return result;
        result.exitCode = child.exitCode();
        result.out = QString::fromUtf8(child.readAllStandardOutput());
        result.err = QString::fromUtf8(child.readAllStandardError());
        return result;
    }

    ChildRun run(const QString &scenario) { return run(scenario, path); }

    // A file that cannot be opened reads as empty, which entries() turns into an empty list
    // without a failure.
    QByteArray bytes() const
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Entries as written: a line starting with a time opens an entry, other lines continue it.
    QList<Entry> entries() const
    {
        // "12.345 lent" gives the time 12.345 and the message "lent". The dot and the three
        // decimals are required, so a time written with a comma would not match.
        static const QRegularExpression stamp(QStringLiteral("^(\\d+\\.\\d{3}) (.*)$"));
        QList<Entry> found;
        QStringList lines = QString::fromUtf8(bytes()).split(QLatin1Char('\n'));
        // The final line feed leaves one empty piece at the end of the split. Taking it off here
        // keeps it from being added to the last message.
        EXPECT_EQ(lines.takeLast(), QString()) << "the file ends with a line feed";
        for (const QString &line : lines) {
            const QRegularExpressionMatch match = stamp.match(line);
            if (match.hasMatch())
                found.append({match.captured(1).toDouble(), match.captured(2)});
            else if (!found.isEmpty())
                found.last().message += QLatin1Char('\n') + line;
            else
                ADD_FAILURE() << "line without time: " << line.toStdString();
        }
        return found;
    }

    static QStringList messages(const QList<Entry> &entries)
    {
        QStringList all;
        for (const Entry &entry : entries)
            all << entry.message;
        return all;
    }

    mode_t mode() const
    {
        // Zero-filled, so the mode is 0 if stat() fails. The mask below drops the file type:
        // 0100600 becomes 0600.
        struct stat info {};
        ::stat(QFile::encodeName(path).constData(), &info);
        return info.st_mode & 07777;
    }
};

} // namespace

TEST_F(JournalRun, EmptiesTheOldFileAndWritesEntriesInOrder)
{
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        // Longer than the new journal, so a file overwritten without being emptied would keep a
        // tail of this text.
        old.write("ancien contenu qui doit disparaître, bien plus long que tout le reste du journal\n" +
                  QByteArray(4096, 'x'));
        // Wider rights than the 0600 expected below, so the test also covers narrowing those of an
        // existing file.
        old.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    }
    const double before = QDateTime::currentMSecsSinceEpoch() / 1000.0;
    const ChildRun result = run(QStringLiteral("lignes"));
    const double after = QDateTime::currentMSecsSinceEpoch() / 1000.0;
    ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
    // In the French run printf writes a comma there, so the dots below mean something.
    const bool french = qEnvironmentVariable("LC_ALL").startsWith(QLatin1String("fr_FR"));
    EXPECT_EQ(result.out.trimmed(), french ? QStringLiteral("1,5") : QStringLiteral("1.5"));

    EXPECT_EQ(mode(), mode_t(0600));
    const QList<Entry> found = entries();
    EXPECT_EQ(messages(found), (QStringList{
                                   QStringLiteral("première"),
                                   QStringLiteral("deux\nlignes « accentuées »"),
                                   QStringLiteral("au seuil (0.25 s)"),
                                   QStringLiteral("seuil zéro (0.00 s)"),
                                   QStringLiteral("lent (1.50 s)"),
                               }));
    for (qsizetype i = 0; i < found.size(); ++i) {
        // The millisecond of slack on each side allows for times being written with three
        // decimals.
        EXPECT_GE(found[i].time, before - 0.001);
        EXPECT_LE(found[i].time, after + 0.001);
        if (i > 0) {
            // Equal times are accepted, since two entries can fall in the same millisecond.
            EXPECT_GE(found[i].time, found[i - 1].time);
        }
    }
}

TEST_F(JournalRun, AnEntryCarriesTheTimeOfTheCallNotOfItsMessage)
{
    const ChildRun result = run(QStringLiteral("heure"));
    ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
    bool ok = false;
    const qint64 built = result.out.trimmed().toLongLong(&ok); // when the message began to be built
    ASSERT_TRUE(ok) << result.out.toStdString();
    const QList<Entry> found = entries();
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found[0].message, QStringLiteral("longue à écrire"));
    // Rounded because a time in seconds times 1000 may not be a whole number in a double. A time
    // taken after a slow message was built would be later than the one the child printed.
    EXPECT_LE(qRound64(found[0].time * 1000), built);
}

TEST_F(JournalRun, EmptyOrUnusablePathLeavesItOff)
{
    // The scenario itself fails when the journal is on or builds its message.
    const ChildRun empty = run(QStringLiteral("eteint"), QString());
    EXPECT_EQ(empty.exitCode, 0) << empty.err.toStdString();
    // A folder cannot be opened for writing as a file.
    const ChildRun folder = run(QStringLiteral("eteint"), dir.path());
    EXPECT_EQ(folder.exitCode, 0) << folder.err.toStdString();
    const ChildRun unset = run(QStringLiteral("eteint"), std::nullopt);
    EXPECT_EQ(unset.exitCode, 0) << unset.err.toStdString();
}

TEST_F(JournalRun, EveryLineReachesTheFileAtQuitAndAtExit)
{
    for (const QString &scenario : {QStringLiteral("quitter"), QStringLiteral("sortie")}) {
        SCOPED_TRACE(scenario.toStdString());
        // Each scenario starts without a file, so the mode checked below is that of a file the
        // child created.
        QFile::remove(path);
        const ChildRun result = run(scenario);
        ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
        EXPECT_EQ(mode(), mode_t(0600));
        QStringList found = messages(entries());
        // This scenario alone begins with a launch line. Once it is taken off, both must hold the
        // same 20000 lines.
        if (scenario == QLatin1String("quitter")) {
            EXPECT_EQ(found.takeFirst(), QStringLiteral("lancement de l'app"));
        }
        ASSERT_EQ(found.size(), 20000);
        EXPECT_EQ(found.first(), QStringLiteral("ligne 0"));
        EXPECT_EQ(found.last(), QStringLiteral("ligne 19999"));
    }
}

TEST_F(JournalRun, ClickLines)
{
    const ChildRun result = run(QStringLiteral("clics"));
    ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();

    // Screen and window places as the scenario found them: "name x y [width height]".
    QHash<QString, QList<int>> places;
    for (const QString &line : result.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        QStringList parts = line.split(QLatin1Char(' '));
        const QString name = parts.takeFirst();
        for (const QString &part : parts)
            places[name] << part.toInt();
    }
    // The four values are indexed just below, so a run that printed no screen stops here.
    ASSERT_EQ(places.value(QStringLiteral("ecran")).size(), 4);
    const int screenBottom = places[QStringLiteral("ecran")][1] + places[QStringLiteral("ecran")][3];
    const int screenLeft = places[QStringLiteral("ecran")][0];
    // A press and a release at a point of a window, the position in the bottom-left frame.
    auto click = [&](const char *window, int x, int y, int count, const QString &place) {
        const QList<int> origin = places.value(QString::fromLatin1(window));
        // Qt counts y downwards, the journal upwards from the screen's bottom edge. On a 1000×800
        // screen at 0,0, the point 50,50 of a window at 200,100 gives 250 and 800 - 150 = 650.
        const QString at = QString::number(origin.value(0) + x - screenLeft) + QLatin1Char(',') +
                           QString::number(screenBottom - (origin.value(1) + y));
        const QString tail = QStringLiteral(" à ") + at + QStringLiteral(" (repère bas-gauche) : ") + place +
                             QStringLiteral(", app au premier plan");
        const QString n = QString::number(count);
        return QStringList{QStringLiteral("clic enfoncé (n° ") + n + QStringLiteral(", pression 1.0)") + tail,
                           QStringLiteral("clic relâché (n° ") + n + QStringLiteral(", pression 0.0)") +
                               tail};
    };
    const QString feuille = QStringLiteral("fenêtre « Ma feuille » (active), vue ");
    QStringList expected{QStringLiteral("lancement de l'app")};
    // Each click() adds a press and a release. The point 200,150 comes back with count 1 and then
    // 2, as in a double click.
    expected << click("fenetre", 20, 20, 1, feuille + QStringLiteral("QPushButton, déplaçable oui"))
             // the right click is not traced
             << click("fenetre", 200, 150, 1, feuille + QStringLiteral("QWidget, déplaçable oui"))
             << click("fenetre", 400, 50, 1, feuille + QStringLiteral("aucune, déplaçable oui"))
             << click("fenetre", 200, 150, 1, feuille + QStringLiteral("QWidget, déplaçable oui"))
             << click("fenetre", 200, 150, 2, feuille + QStringLiteral("QWidget, déplaçable oui"))
             << click("feuille", 50, 50, 1,
                      QStringLiteral("fenêtre « Feuille » (active), vue SheetWindow, déplaçable non"))
             << click("feuille", 50, 50, 1,
                      QStringLiteral("fenêtre « Feuille » (active), vue SheetWindow, déplaçable par le fond"))
             << click("nue", 10, 10, 1, QStringLiteral("hors fenêtre"));
    EXPECT_EQ(messages(entries()), expected);
}

TEST_F(JournalRun, ViewTreeDownToDepthSix)
{
    const ChildRun result = run(QStringLiteral("vues"));
    ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
    // The absent window wrote nothing: one entry only.
    const QList<Entry> found = entries();
    ASSERT_EQ(found.size(), 1);
    QStringList lines = found.first().message.split(QLatin1Char('\n'));
    EXPECT_EQ(lines.takeFirst(), QStringLiteral("vues de la fenêtre (essai) :"));
    // Offsets add up from the window down: six steps of 5,6 put the deepest widget listed at
    // 30,36. The unequal steps would show x and y being swapped.
    const QStringList chain{
        QStringLiteral("QWidget (0,0 400×300)"),
        QStringLiteral("  QWidget (5,6 290×190)"),
        QStringLiteral("    QWidget (10,12 280×180)"),
        QStringLiteral("      QWidget (15,18 270×170)"),
        QStringLiteral("        QWidget (20,24 260×160)"),
        QStringLiteral("          QWidget (25,30 250×150)"),
        QStringLiteral("            QWidget (30,36 240×140)"), // depth 6: its child is left out
        QStringLiteral("  QLabel (10,250 40×20), déplace la fenêtre, cachée"),
        QStringLiteral("  QGraphicsView (320,0 80×80)"),
    };
    // The graphics view's own children must follow the chain, as the last three lines are read
    // from the end.
    ASSERT_GT(lines.size(), chain.size());
    EXPECT_EQ(lines.mid(0, chain.size()), chain);
    // Under the view's viewport, its scene items in window coordinates.
    EXPECT_EQ(lines.mid(lines.size() - 3),
              (QStringList{
                  QStringLiteral("    QWidget (320,0 80×80)"),
                  QStringLiteral("      QGraphicsRectItem (330,20 30×40)"),
                  QStringLiteral("        QGraphicsEllipseItem (332,22 4×4), cachée"),
              }));
}
