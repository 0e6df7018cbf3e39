// Threads and pools are made in a few named homes, one-thread queues by the services, and OpenCV is told
// where to run its loops in one file; every other file runs its work on what they hand it. Each line of
// src/ is read for one being made.
#include "SourceTree.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <utility>
#include <vector>

namespace {

// Searches source text for the places where a thread, pool, serial queue or OpenCV thread setting
// is made, and reports those outside the files allowed to do so. threadFaults() hands each line to
// madeOn(), which names the kinds made there; homesOf() picks the list of allowed files for a
// kind, and isHome() looks the current file up in it. The kind's name is the link between the
// steps, so madeOn() and homesOf() must spell it alike. One test pins the patterns on single
// lines, the other runs the search over a copy of the sources before and after planting offenders.
struct Home {
    QString file; // by path without the extension
    const char *why;
};

// Compares the whole path, folder included, so a file of the same name in another folder is no
// home.
bool isHome(const std::vector<Home> &homes, const QString &stem)
{
    return std::any_of(homes.begin(), homes.end(), [&](const Home &home) { return home.file == stem; });
}

// The homes for threads and pools alike: a file listed here may make either.
const std::vector<Home> &homes()
{
    static const std::vector<Home> all{
        {QStringLiteral("Support/SerialQueue"), "one thread, tasks in order"},
        {QStringLiteral("Support/WorkerPool"), "the pools: workers, looks painted ahead, library readers, the learned mask's threads"},
        {QStringLiteral("App/QuitSignals"), "ends the process after a stop signal while the rest is stuck"},
        {QStringLiteral("Import/PromisedFile"), "one thread a promise: a sender may never answer"},
        {QStringLiteral("Platform/MozPromiseReceiver"), "writes a fetched promise apart from the others"},
    };
    return all;
}

// Kept apart from homes() so that leave to own a queue is not leave to start a bare thread:
// App/Services may make a SerialQueue, but a std::thread there is a fault.
const std::vector<Home> &queueHomes()
{
    static const std::vector<Home> all{
        {QStringLiteral("Support/SerialQueue"), "the type itself"},
        {QStringLiteral("App/Services"), "the application's queues, handed down"},
        {QStringLiteral("Support/Journal"), "the journal's writer, kept to the very end"},
    };
    return all;
}

const std::vector<Home> &openCvHomes()
{
    static const std::vector<Home> all{
        {QStringLiteral("Platform/OpenCvThreads"), "OpenCV's loops on their caller, or on a lent pool"},
    };
    return all;
}

// Only the two kinds with a list of their own are named. Everything else madeOn() can return, from
// std::thread to pthread_create, falls to homes(), and so would a kind added there without a
// branch here.
const std::vector<Home> &homesOf(const QString &made)
{
    if (made == QStringLiteral("SerialQueue"))
        return queueHomes();
    if (made == QStringLiteral("OpenCV threads"))
        return openCvHomes();
    return homes();
}

// What a line of code makes; comments are left out.
QStringList madeOn(QString line)
{
    // The patterns look for creation, not mention. A std::thread needs a bracket after the type or
    // the variable's name, since one declared without arguments runs nothing, while a QThreadPool
    // or SerialQueue declared by value is already a real one, so a semicolon is enough. References
    // and pointers do not match, as & or * stands between type and name. The \b after "new
    // QThread" keeps "new QThreadPool" out of the QThread row.
    static const std::vector<std::pair<QString, QRegularExpression>> patterns{
        {QStringLiteral("std::thread"),
         QRegularExpression(QStringLiteral(R"(\bstd::j?thread\s*[({]|\bstd::j?thread\s+\w+\s*[({])"))},
        {QStringLiteral("QThreadPool"),
         QRegularExpression(QStringLiteral(
             R"(\bQThreadPool\s+\w+\s*[;({]|\bnew\s+QThreadPool\b|make_(unique|shared)\s*<\s*QThreadPool\s*>)"))},
        {QStringLiteral("QThread"),
         QRegularExpression(QStringLiteral(
             R"(\bQThread::create\s*\(|\bnew\s+QThread\b|make_(unique|shared)\s*<\s*QThread\s*>)"))},
        {QStringLiteral("std::async"), QRegularExpression(QStringLiteral(R"(\bstd::async\s*\()"))},
        {QStringLiteral("pthread_create"), QRegularExpression(QStringLiteral(R"(\bpthread_create\s*\()"))},
        {QStringLiteral("OpenCV threads"),
         QRegularExpression(QStringLiteral(R"(\bcv::setNumThreads\s*\(|\bsetParallelForBackend\s*\()"))},
        {QStringLiteral("SerialQueue"),
         QRegularExpression(QStringLiteral(
             R"(\bSerialQueue\s+\w+\s*[;({]|\bnew\s+SerialQueue\b|make_(unique|shared)\s*<\s*SerialQueue\s*>)"))},
    };
    // Cuts the line at its first //. This has to come before matching, or a comment that mentions
    // std::thread(…) would count as making one.
    line = line.section(QStringLiteral("//"), 0, 0);
    QStringList made;
    // A kind is listed once however often the line makes it, and a line making several kinds lists
    // them in the table's order.
    for (const auto &[name, pattern] : patterns) {
        if (pattern.match(line).hasMatch())
            made << name;
    }
    return made;
}

// "file:line: makes X" for every thread, pool or queue made outside its homes.
QStringList threadFaults(const QString &root)
{
    QStringList faults;
    for (const QString &relative : SourceTree::sourcesUnder(root)) {
        // Everything before the first dot, so one entry covers a header and its source:
        // App/Services.h and App/Services.cpp both give "App/Services".
        const QString stem = relative.section(QLatin1Char('.'), 0, 0);
        SourceTree::eachLine(QDir(root).filePath(relative), [&](int number, const QString &line) {
            for (const QString &made : madeOn(line)) {
                // Judged for each kind by itself, so a line in a home can still be at fault for
                // another kind it makes.
                if (!isHome(homesOf(made), stem))
                    faults << relative + QLatin1Char(':') + QString::number(number) +
                                  QStringLiteral(": makes ") + made;
            }
        });
    }
    return faults;
}

} // namespace

TEST(ThreadHomes, ReadsWhatIsMadeNotMentions)
{
    struct Case {
        const char *line;
        QStringList made;
    };
    // Makers and look-alikes together; an empty list means the line must not count. jthread is
    // reported under the name std::thread, as one pattern serves both.
    const Case cases[] = {
        {"    std::thread([this] { run(); }).detach();", {"std::thread"}},
        {"    m_watch = std::thread([this] { watch(); });", {"std::thread"}},
        {"std::jthread worker{[] {}};", {"std::thread"}},
        {"    std::thread worker(run);", {"std::thread"}},
        {"    QThreadPool pool_;", {"QThreadPool"}},
        {"    auto *made = new QThreadPool;", {"QThreadPool"}},
        {"    , m_backups(std::make_unique<QThreadPool>())", {"QThreadPool"}},
        {"QThread *t = QThread::create([] {});", {"QThread"}},
        {"auto *t = new QThread(this);", {"QThread"}},
        {"auto done = std::async(std::launch::async, work);", {"std::async"}},
        {"pthread_create(&id, nullptr, run, nullptr);", {"pthread_create"}},
        {"std::thread m_watch; // last: started once the rest is ready", {}},
        {"class QThreadPool;", {}},
        {"QThreadPool &shared();", {}},
        {"    QThreadPool *pool = &WorkerPool::shared();", {}},
        {"std::unique_ptr<QThreadPool> m_pool;", {}},
        {"    QThreadPool::globalInstance()->clear();", {}},
        {"    pthread_setname_np(pthread_self(), \"hq.journal\");", {}},
        {"    QThread::currentThread()->setObjectName(name);", {}},
        {"// one short-lived std::thread(…) per promise", {}},
        {"        m_listWriter = std::make_unique<SerialQueue>(\"hq.listes\");", {"SerialQueue"}},
        {"    SerialQueue writer;", {"SerialQueue"}},
        {"    SerialQueue &writer_;", {}},
        {"    SerialQueue *queue = nullptr;", {}},
        {"class SerialQueue;", {}},
        {"        cv::setNumThreads(4);", {"OpenCV threads"}},
        {"    cv::parallel::setParallelForBackend(std::make_shared<Stripes>(), false);", {"OpenCV threads"}},
        {"    const int n = cv::getNumThreads();", {}},
    };
    // Decoded as UTF-8 because one of the lines holds a "…".
    for (const Case &c : cases)
        EXPECT_EQ(madeOn(QString::fromUtf8(c.line)), c.made) << c.line;
}

TEST(ThreadHomes, OnlyTheHomesMakeThreadsAndAPlantedOneFails)
{
    QTemporaryDir copy;
    SourceTree::copyTree(QStringLiteral(HOLLYQUILL_SOURCE_DIR), copy.path());
    // Must be empty: the list expected at the end names the planted lines only, so a fault already
    // in the sources would upset that too.
    const QStringList before = threadFaults(copy.path());
    EXPECT_TRUE(before.isEmpty()) << SourceTree::lines(before);

    // The storage starting a thread of its own, the library its own pool and the exporter its own
    // queue; a home may.
    const QString storage = copy.filePath(QStringLiteral("Model/Storage.cpp"));
    const QString library = copy.filePath(QStringLiteral("Views/Popovers/LibraryView.cpp"));
    const QString exporter = copy.filePath(QStringLiteral("Export/Exporter.cpp"));
    // Stops the test if one of these files has moved. Appending would create a missing file, and
    // the planted line would no longer stand in real code.
    ASSERT_TRUE(QFileInfo(storage).isFile() && QFileInfo(library).isFile() && QFileInfo(exporter).isFile());
    const int storageLine = SourceTree::lineCount(storage) + 2;
    const int libraryLine = SourceTree::lineCount(library) + 2;
    const int exporterLine = SourceTree::lineCount(exporter) + 2;
    SourceTree::append(storage, "\nstatic void spare() { std::thread([] {}).detach(); }\n");
    SourceTree::append(library, "\nstatic QThreadPool readers;\n");
    SourceTree::append(exporter, "\nstatic SerialQueue own;\n");
    const QString grabCut = copy.filePath(QStringLiteral("Platform/GrabCutMasker.cpp"));
    ASSERT_TRUE(QFileInfo(grabCut).isFile());
    const int grabCutLine = SourceTree::lineCount(grabCut) + 2;
    SourceTree::append(grabCut, "\nstatic void spread() { cv::setNumThreads(8); }\n");
    // From here on the additions go into homes, one for each list: OpenCV's setting, a pool and a
    // queue. None may show up below, which proves that the lists are consulted and that not every
    // match is reported.
    SourceTree::append(copy.filePath(QStringLiteral("Platform/OpenCvThreads.cpp")),
                       "\nstatic void more() { cv::setNumThreads(8); }\n");
    SourceTree::append(copy.filePath(QStringLiteral("Support/WorkerPool.cpp")),
                       "\nstatic QThreadPool more;\n");
    SourceTree::append(copy.filePath(QStringLiteral("App/Services.cpp")), "\nstatic SerialQueue more;\n");

    const QStringList after = threadFaults(copy.path());
    // In path order, as sourcesUnder() sorts the files, not in the order of planting.
    EXPECT_EQ(after,
              (QStringList{
                  QStringLiteral("Export/Exporter.cpp:%1: makes SerialQueue").arg(exporterLine),
                  QStringLiteral("Model/Storage.cpp:%1: makes std::thread").arg(storageLine),
                  QStringLiteral("Platform/GrabCutMasker.cpp:%1: makes OpenCV threads").arg(grabCutLine),
                  QStringLiteral("Views/Popovers/LibraryView.cpp:%1: makes QThreadPool").arg(libraryLine),
              }))
        << SourceTree::lines(after);
}
