// The layers of src/: a folder includes only folders below it. The table here is the one the build
// checks; every #include "Folder/…" (or <Folder/…>) of a folder of ours is read against it.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>

#include "SourceTree.h"

namespace {

using SourceTree::copyTree;
using SourceTree::lines;
using SourceTree::sourcesUnder;
using SourceTree::write;

// Turns each include in a source tree into a pair of names, the folder it is written in and the
// folder it reaches, and holds the pair against a fixed table. Two such checks run side by side:
// check() works on the top folders through layers() and mayInclude(), roomFaults() on the folders
// inside Views through rooms() and roomMayInclude(). Both return faults as text in sorted file
// order, so the tests can compare whole lists. The tests first pin the tables themselves, then run
// the checks on small trees written to a temporary folder, on the real sources, and on a copy of
// them with a bad include planted.
const QMap<QString, QSet<QString>> &layers()
{
    // Each row names every folder it may reach, however far down. mayInclude() looks in one row
    // and follows no chain, so Drawing lists Platform itself although Support, which it also
    // lists, reaches it too. A new folder needs a row of its own and an entry in the row of each
    // folder above it.
    static const QMap<QString, QSet<QString>> table{
        {QStringLiteral("App"),
         {QStringLiteral("Views"), QStringLiteral("Export"), QStringLiteral("Drawing"),
          QStringLiteral("Model"), QStringLiteral("Import"), QStringLiteral("Support"),
          QStringLiteral("Platform")}},
        // Never Export or App: the views reach the shell only through SheetActions and WindowRef.
        {QStringLiteral("Views"),
         {QStringLiteral("Drawing"), QStringLiteral("Model"), QStringLiteral("Import"),
          QStringLiteral("Support"), QStringLiteral("Platform")}},
        // Never Views: the page is rendered afresh, never from the interactive items.
        {QStringLiteral("Export"),
         {QStringLiteral("Drawing"), QStringLiteral("Model"), QStringLiteral("Import"),
          QStringLiteral("Support"), QStringLiteral("Platform")}},
        {QStringLiteral("Drawing"),
         {QStringLiteral("Model"), QStringLiteral("Import"), QStringLiteral("Support"),
          QStringLiteral("Platform")}},
        {QStringLiteral("Model"),
         {QStringLiteral("Import"), QStringLiteral("Support"), QStringLiteral("Platform")}},
        {QStringLiteral("Import"), {QStringLiteral("Support"), QStringLiteral("Platform")}},
        {QStringLiteral("Support"), {QStringLiteral("Platform")}},
        {QStringLiteral("Platform"), {}},
    };
    return table;
}

// A folder may always include itself, which is why no row lists its own name. A folder without a
// row gets an empty set from value(), so it may include nothing but itself.
bool mayInclude(const QString &from, const QString &to)
{
    return from == to || layers().value(from).contains(to);
}

// One include of a folder of ours: where it is written and which folder it reaches.
struct Include {
    QString file; // relative to the source root
    // Counts from 1 once includesIn() fills it; 0 means not set.
    int line = 0;
    // First segment of the path, always a key of layers() since includesIn() drops the rest.
    QString to;
};

// Reads one file and keeps the includes that land in a folder of the table. path is what gets
// opened; relative, the same file seen from the source root, goes into the result and anchors
// includes that start with a dot.
QList<Include> includesIn(const QString &path, const QString &relative)
{
    // Anchored at the line's start, so an include behind // is not read, while blanks around the #
    // are allowed. The captured name cannot hold a dot, so "../App/X.h" falls through to the
    // second pattern and "Store.moc", having no slash, matches neither.
    static const QRegularExpression directive(QStringLiteral(R"(^\s*#\s*include\s*["<]([A-Za-z0-9_]+)/)"));
    // A quoted include beginning with "." is read from the including file's folder.
    static const QRegularExpression relativeDirective(QStringLiteral(R"re(^\s*#\s*include\s*"(\.[^"]*)")re"));
    // The including file's folder, still relative to the root: "Support/Theme.h" gives "Support".
    const QString folder = QFileInfo(relative).path();
    QList<Include> found;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        // Fails the running test without leaving the function, which has a value to return. An
        // unreadable file would otherwise look like one with no includes and no faults.
        ADD_FAILURE() << "cannot read " << path.toStdString();
        return found;
    }
    int number = 0;
    while (!file.atEnd()) {
        ++number;
        const QString line = QString::fromUtf8(file.readLine());
        QString to;
        // The plain form already names its folder. The dotted form is resolved first:
        // "../App/Services.h" in Support becomes "Support/../App/Services.h", then
        // "App/Services.h", and its first segment is "App".
        if (const QRegularExpressionMatch match = directive.match(line); match.hasMatch())
            to = match.captured(1);
        else if (const QRegularExpressionMatch relativeMatch = relativeDirective.match(line);
                 relativeMatch.hasMatch())
            to = QDir::cleanPath(folder + QLatin1Char('/') + relativeMatch.captured(1)).section(QLatin1Char('/'), 0, 0);
        // Drops library headers such as opencv2/…, lines that matched nothing and left the name
        // empty, and dotted paths that climb out of the root, whose first segment is "..".
        if (layers().contains(to))
            found.append({relative, number, to});
    }
    return found;
}

// What check() found. The count takes in allowed includes too, so a test can tell a tree without
// faults from one where nothing was read.
struct Report {
    int includes = 0; // includes of our folders read
    QStringList faults;
};

// Reads every source file under root: a file outside the table's folders, or an include against it,
// is a fault, "file:line: From includes To".
Report check(const QString &root)
{
    Report report;
    for (const QString &relative : sourcesUnder(root)) {
        const QString from = relative.section(QLatin1Char('/'), 0, 0);
        // A file lying directly in the root has no slash and belongs to no folder. It gets this
        // one fault and its includes are neither read nor counted, as there is no row to hold them
        // against.
        if (!relative.contains(QLatin1Char('/')) || !layers().contains(from)) {
            report.faults << relative + QStringLiteral(": not in a folder of the layer table");
            continue;
        }
        for (const Include &include : includesIn(QDir(root).filePath(relative), relative)) {
            ++report.includes;
            if (!mayInclude(from, include.to))
                report.faults << include.file + QLatin1Char(':') + QString::number(include.line) +
                                     QStringLiteral(": ") + from + QStringLiteral(" includes ") + include.to;
        }
    }
    return report;
}

// Inside Views the rooms are layered too: a room includes only rooms below it; the files at the root
// of Views stand above every room.
const QMap<QString, int> &rooms()
{
    // A lower number is further down. Rooms of equal rank are neighbours and may not include each
    // other: Gift and Sticker are both 2. The empty key is the root of Views, above all rooms with
    // 4.
    static const QMap<QString, int> rank{
        {QStringLiteral("Motion"), 0},   {QStringLiteral("Shared"), 1},    {QStringLiteral("Gift"), 2},
        {QStringLiteral("Sticker"), 2},  {QStringLiteral("Popovers"), 2}, {QStringLiteral("Tutorial"), 2},
        {QStringLiteral("Sheet"), 3},    {QStringLiteral("Toolbar"), 3},  {QString(), 4},
    };
    return rank;
}

// Allowed within one room or strictly downwards: Gift to Shared is 1 < 2, Gift to Sticker 2 < 2
// and refused. The defaults make an unknown name fail on either side: as a target it ranks 99,
// above everything, and as a source -1, below everything.
bool roomMayInclude(const QString &from, const QString &to)
{
    return from == to || rooms().value(to, 99) < rooms().value(from, -1);
}

// The room of a path under Views ("Views/Sheet/X.h" is Sheet, "Views/X.h" the root).
QString roomOf(const QString &pathInViews)
{
    // Expects the path with "Views/" already taken off, as both callers pass it. A bare file name
    // must give the empty string, the root's key in rooms(), and not the file's own name.
    return pathInViews.count(QLatin1Char('/')) > 0 ? pathInViews.section(QLatin1Char('/'), 0, 0) : QString();
}

// Gives the root's empty key a readable name for messages.
QString roomName(const QString &room)
{
    return room.isEmpty() ? QStringLiteral("Views") : room;
}

// Every include of Views/… written in a file under Views, read against the rooms.
QStringList roomFaults(const QString &root)
{
    // Captures the whole rest of the path, not just one segment, because roomOf() needs it to tell
    // "RootView.h" at the root from "Shared/SheetContext.h" in a room.
    static const QRegularExpression directive(QStringLiteral(R"(^\s*#\s*include\s*["<]Views/([^">]+)[">])"));
    QStringList faults;
    for (const QString &relative : sourcesUnder(root)) {
        if (!relative.startsWith(QStringLiteral("Views/")))
            continue;
        // 6 is the length of "Views/".
        const QString from = roomOf(relative.mid(6));
        if (!rooms().contains(from)) {
            faults << relative + QStringLiteral(": not in a room of Views");
            continue;
        }
        SourceTree::eachLine(QDir(root).filePath(relative), [&](int number, const QString &line) {
            const QRegularExpressionMatch match = directive.match(line);
            // Leaves the lambda only, so reading goes on with the next line.
            if (!match.hasMatch())
                return;
            const QString to = roomOf(match.captured(1));
            if (!roomMayInclude(from, to))
                faults << relative + QLatin1Char(':') + QString::number(number) + QStringLiteral(": ") +
                              roomName(from) + QStringLiteral(" includes ") + roomName(to);
        });
    }
    return faults;
}

} // namespace

TEST(LayerTable, RunsOneWay)
{
    // Every folder of the table, and no pair of folders reaching each other.
    const QStringList folders = layers().keys();
    // Walks each permission in the table and asks for the opposite one. A target missing from the
    // table is caught as well, since its includes could not be judged.
    for (const QString &from : folders) {
        for (const QString &to : layers().value(from)) {
            EXPECT_TRUE(layers().contains(to)) << to.toStdString();
            if (to != from) {
                EXPECT_FALSE(mayInclude(to, from)) << from.toStdString() << " <-> " << to.toStdString();
            }
        }
    }
    struct Case {
        const char *from;
        const char *to;
        bool allowed;
    };
    // Written out by hand, apart from the table, so that a changed row shows up here as a broken
    // expectation.
    const Case cases[] = {
        {"App", "Views", true},         {"App", "Platform", true},     {"Views", "Export", false},
        {"Export", "Views", false},     {"Views", "App", false},       {"Drawing", "Views", false},
        {"Model", "App", false},        {"Model", "Import", true},     {"Import", "Model", false},
        {"Support", "Model", false},    {"Support", "Platform", true}, {"Platform", "Import", false},
        {"Platform", "Platform", true}, {"Views", "Views", true},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(mayInclude(QString::fromLatin1(c.from), QString::fromLatin1(c.to)), c.allowed)
            << c.from << " -> " << c.to;
    }
}

TEST(LayerCheck, FindsEveryIncludeAgainstTheTable)
{
    QTemporaryDir root;
    write(root.filePath(QStringLiteral("Model/Store.cpp")), "#include \"Model/Store.h\"\n"
                                                            "#include \"Support/Journal.h\"\n"
                                                            "#include \"App/Services.h\"\n"
                                                            "#include <QString>\n"
                                                            "#include \"Store.moc\"\n");
    write(root.filePath(QStringLiteral("Views/Motion/Spring.h")), "#pragma once\n"
                                                                  "  #  include <Export/Page.h>\n"
                                                                  "#include \"Drawing/Paper.h\"\n"
                                                                  "// #include \"App/Commented.h\" is\n");
    write(root.filePath(QStringLiteral("Platform/Files.h")), "#include <opencv2/imgproc.hpp>\n"
                                                             "#include \"Platform/Clock.h\"\n"
                                                             "#include \"./Clock.h\"\n");
    write(root.filePath(QStringLiteral("Support/Theme.h")), "#include \"../App/Services.h\"\n");
    write(root.filePath(QStringLiteral("Support/Notes.txt")), "#include \"App/Services.h\"\n");
    write(root.filePath(QStringLiteral("Gadgets/Thing.cpp")), "\n");
    write(root.filePath(QStringLiteral("Loose.h")), "\n");

    const Report report = check(root.path());
    // Three from Store.cpp, two from Spring.h, two from Files.h and one from Theme.h. Not counted
    // are <QString>, Store.moc, the opencv2 header, the commented line, and Notes.txt, whose
    // ending is not a source's.
    EXPECT_EQ(report.includes, 8);
    EXPECT_EQ(report.faults, (QStringList{
                                 QStringLiteral("Gadgets/Thing.cpp: not in a folder of the layer table"),
                                 QStringLiteral("Loose.h: not in a folder of the layer table"),
                                 QStringLiteral("Model/Store.cpp:3: Model includes App"),
                                 QStringLiteral("Support/Theme.h:1: Support includes App"),
                                 QStringLiteral("Views/Motion/Spring.h:2: Views includes Export"),
                             }))
        << lines(report.faults);
}

TEST(LayerCheck, AnUpwardIncludeAddedToTheSourcesFails)
{
    QTemporaryDir copy;
    copyTree(QStringLiteral(HOLLYQUILL_SOURCE_DIR), copy.path());
    // Taken before the edit, so the expectations below measure the difference the one added line
    // makes and do not depend on the tree being free of faults.
    const Report before = check(copy.path());

    const QString clock = copy.filePath(QStringLiteral("Platform/Clock.h"));
    QFile file(clock);
    // Platform is the lowest folder and its row is empty, so an include of any other folder of the
    // table from here is a fault.
    ASSERT_TRUE(file.open(QIODevice::Append));
    file.write("\n#include \"Support/Journal.h\"\n");
    // Closing writes out what is still buffered; check() opens the file anew and must find the
    // added line.
    file.close();
    const Report after = check(copy.path());
    EXPECT_EQ(after.includes, before.includes + 1);
    ASSERT_EQ(after.faults.size(), before.faults.size() + 1) << lines(after.faults);
    // The colon ends the file name, so only faults reported for this very file are kept.
    const QStringList added = QStringList(after.faults).filter(QStringLiteral("Platform/Clock.h:"));
    ASSERT_EQ(added.size(), 1);
    EXPECT_TRUE(added.first().endsWith(QStringLiteral(": Platform includes Support")))
        << added.first().toStdString();
}

TEST(LayerCheck, SourcesFollowTheTable)
{
    const QString root = QStringLiteral(HOLLYQUILL_SOURCE_DIR);
    // A wrong root would list no files, hence no faults, and the last expectation would pass
    // without having checked anything.
    ASSERT_TRUE(QFileInfo(root + QStringLiteral("/App/main.cpp")).isFile()) << root.toStdString();
    const Report report = check(root);
    EXPECT_GT(report.includes, 50); // the sources were read
    EXPECT_TRUE(report.faults.isEmpty()) << lines(report.faults);
}

TEST(RoomTable, RunsOneWay)
{
    struct Case {
        const char *from;
        const char *to;
        bool allowed;
    };
    // The empty name stands for the root of Views. fromLatin1("") is empty but not null, yet still
    // finds the QString() key, because Qt compares the two as equal.
    const Case cases[] = {
        {"Shared", "Motion", true},   {"Motion", "Shared", false},   {"Gift", "Shared", true},
        {"Shared", "Gift", false},    {"Gift", "Popovers", false},  {"Popovers", "Gift", false},
        {"Sticker", "Gift", false},  {"Sheet", "Gift", true},      {"Sheet", "Sticker", true},
        {"Gift", "Sheet", false},    {"Sticker", "Sheet", false},  {"Sheet", "Toolbar", false},
        {"Toolbar", "Popovers", true}, {"", "Sheet", true},        {"Sheet", "", false},
        {"Shared", "", false},        {"Sheet", "Sheet", true},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(roomMayInclude(QString::fromLatin1(c.from), QString::fromLatin1(c.to)), c.allowed)
            << c.from << " -> " << c.to;
    }
    // Tries every pair of different rooms: at most one direction may be open. For rooms of equal
    // rank both are closed, which passes too.
    for (auto a = rooms().begin(); a != rooms().end(); ++a) {
        for (auto b = rooms().begin(); b != rooms().end(); ++b) {
            if (a.key() != b.key()) {
                EXPECT_FALSE(roomMayInclude(a.key(), b.key()) && roomMayInclude(b.key(), a.key()))
                    << roomName(a.key()).toStdString() << " <-> " << roomName(b.key()).toStdString();
            }
        }
    }
}

TEST(RoomCheck, SourcesFollowTheRoomsAndABackIncludeFails)
{
    QTemporaryDir copy;
    copyTree(QStringLiteral(HOLLYQUILL_SOURCE_DIR), copy.path());
    // The copy has to be free of faults first, since the full list compared at the end holds the
    // planted ones alone.
    EXPECT_TRUE(roomFaults(copy.path()).isEmpty()) << lines(roomFaults(copy.path()));

    // The items' shared context reaching back up into the sheet.
    const QString context = copy.filePath(QStringLiteral("Views/Shared/SheetContext.h"));
    ASSERT_TRUE(QFileInfo(context).isFile());
    QFile file(context);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const int backLine = int(file.readAll().count('\n')) + 2;
    file.close();
    ASSERT_TRUE(file.open(QIODevice::Append));
    file.write("\n#include \"Views/Sheet/SheetScene.h\"\n");
    file.close();
    // One include of a neighbour, one up to the root and one down to Shared; the last is allowed
    // and must not appear among the faults.
    write(copy.filePath(QStringLiteral("Views/Gift/Back.cpp")), "#include \"Views/Sticker/StickerItem.h\"\n"
                                                               "#include \"Views/RootView.h\"\n"
                                                               "#include \"Views/Shared/SheetContext.h\"\n");
    // Attic has no rank, so the file is reported for its place alone, though it includes nothing.
    write(copy.filePath(QStringLiteral("Views/Attic/Loose.h")), "\n");
    const QStringList faults = roomFaults(copy.path());
    EXPECT_EQ(faults, (QStringList{
                          QStringLiteral("Views/Attic/Loose.h: not in a room of Views"),
                          QStringLiteral("Views/Gift/Back.cpp:1: Gift includes Sticker"),
                          QStringLiteral("Views/Gift/Back.cpp:2: Gift includes Views"),
                          QStringLiteral("Views/Shared/SheetContext.h:%1: Shared includes Sheet").arg(backLine),
                      }))
        << lines(faults);
}
