// The real implementations of the platform are built in one place, App/Services: every other file
// takes them injected. Each line of src/ is read for a construction of one of them (make_unique,
// make_shared, new, a variable, a temporary, or the factory that gives one).
#include "SourceTree.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <vector>

namespace {

// One implementation that only the composition root may build, with the exceptions listed in its
// owners.
struct RealPart {
    QString name;       // the class, or the factory call for those made by one
    QStringList owners; // the files that define it, by path without the extension
    // When set, the name is a function call and is searched for as such. Otherwise it is a class,
    // and every form of construction is searched for.
    bool factory = false;
};

const std::vector<RealPart> &realParts()
{
    // The order matters in two places: builtOn matches its patterns to this list by index, and
    // faults on the same line are reported in this order. QSettings comes from Qt and has no owner
    // here, so only the Services files may build it.
    static const std::vector<RealPart> parts{
        {QStringLiteral("QSettings"), {}},
        {QStringLiteral("SystemClock"), {QStringLiteral("Platform/Clock")}},
        {QStringLiteral("SystemRandom"), {QStringLiteral("Model/RandomSource")}},
        {QStringLiteral("TimerScheduler"), {QStringLiteral("Support/Scheduler")}},
        {QStringLiteral("TimerFrameClock"), {QStringLiteral("Views/Motion/FrameClock")}},
        {QStringLiteral("GrabCutMasker"), {QStringLiteral("Platform/GrabCutMasker")}},
        {QStringLiteral("LearnedMasker"), {QStringLiteral("Platform/LearnedMasker")}},
        {QStringLiteral("LinuxDesktopServices"), {QStringLiteral("Platform/DesktopServices")}},
        {QStringLiteral("DbusPowerProfile"), {QStringLiteral("Platform/DbusPowerProfile")}},
        {QStringLiteral("PortalMotionPreference"), {QStringLiteral("Platform/PortalMotionPreference")}},
        {QStringLiteral("SystemClipboardCounter"), {QStringLiteral("Platform/ClipboardSignals")}},
        {QStringLiteral("DBusSessionEvents"), {QStringLiteral("Platform/ClipboardSignals")}},
        {QStringLiteral("WebFetcher"), {QStringLiteral("Import/WebFetcher")}},
        {QStringLiteral("FeedUpdateController"), {QStringLiteral("App/FeedUpdateController")}},
        {QStringLiteral("DialogSaveChooser"), {QStringLiteral("Export/SaveChooser")}},
        {QStringLiteral("DialogPrintPanel"), {QStringLiteral("Export/PrintPanel")}},
        {QStringLiteral("MenuShareChooser"), {QStringLiteral("Export/ShareChooser")}},
        {QStringLiteral("SoundOutput::audioDevice"), {QStringLiteral("Platform/SoundOutput")}, true},
        {QStringLiteral("CloudFolder::root"), {QStringLiteral("Platform/CloudFolder")}, true},
        // The picture import's real intake, cut-out and readers.
        {QStringLiteral("ImageIntake::resolver"), {QStringLiteral("Import/ImageIntake_Resolve")}, true},
        {QStringLiteral("ImageIntake::resolve"), {QStringLiteral("Import/ImageIntake_Resolve")}, true},
        {QStringLiteral("CutoutMaker::preparer"), {QStringLiteral("Import/CutoutMaker")}, true},
        {QStringLiteral("CutoutMaker::prepare"), {QStringLiteral("Import/CutoutMaker")}, true},
        {QStringLiteral("PictureReading::onWorkers"), {QStringLiteral("Model/PictureReading")}, true},
    };
    return parts;
}

QRegularExpression constructionOf(const RealPart &part)
{
    const QString c = QRegularExpression::escape(part.name);
    // A factory counts only when its name is followed by an opening parenthesis.
    // ImageIntake::resolve therefore does not match a call of ImageIntake::resolver, and a type
    // such as ImageIntake::Resolve matches neither.
    if (part.factory)
        return QRegularExpression(c + QStringLiteral(R"(\s*\()"));
    // The alternatives are make_unique or make_shared with an optional const, new, a temporary
    // opened by a parenthesis or brace, and a named variable. The variable form needs space and
    // then a name straight after the class, which leaves out pointers, references and template
    // arguments. The word boundaries keep a longer name such as WebFetcherJob from matching
    // WebFetcher.
    return QRegularExpression(QStringLiteral(R"(make_(unique|shared)\s*<\s*(const\s+)?)") + c +
                              QStringLiteral(R"(\s*>|\bnew\s+)") + c + QStringLiteral(R"(\b|\b)") + c +
                              QStringLiteral(R"(\s*[({]|\b)") + c + QStringLiteral(R"(\s+[A-Za-z_]\w*\s*[({;=])"));
}

bool mayBuild(const QString &file, const RealPart &part)
{
    // This is a prefix test, so App/Services.cpp, its header and split-off files such as
    // App/ServicesMore.cpp are all allowed.
    if (file.startsWith(QStringLiteral("App/Services")))
        return true;
    // Cuts the path at its first dot, so Support/Scheduler.cpp and Support/Scheduler.h both give
    // Support/Scheduler, the form in which owners are written.
    const QString stem = file.section(QLatin1Char('.'), 0, 0);
    return part.owners.contains(stem);
}

// The real parts a line of code builds; comments are left out.
QStringList builtOn(QString line)
{
    // Compiled once and then reused, as this function runs for every line of the source tree.
    // Pattern i belongs to part i of realParts.
    static const std::vector<QRegularExpression> patterns = [] {
        std::vector<QRegularExpression> all;
        for (const RealPart &part : realParts())
            all.push_back(constructionOf(part));
        return all;
    }();
    line = line.section(QStringLiteral("//"), 0, 0);
    QStringList built;
    for (std::size_t i = 0; i < patterns.size(); ++i) {
        if (patterns[i].match(line).hasMatch())
            built << realParts()[i].name;
    }
    return built;
}

// "file:line: builds Part" for every construction outside Services and the part's own files.
QStringList rootFaults(const QString &root)
{
    QStringList faults;
    // Paths stay relative to the root because mayBuild compares them with relative owners, and
    // because the faults then read the same for the real tree and for a copy. A fault looks like
    // "Model/Storage.cpp:102: builds QSettings".
    for (const QString &relative : SourceTree::sourcesUnder(root)) {
        SourceTree::eachLine(QDir(root).filePath(relative), [&](int number, const QString &line) {
            const QStringList built = builtOn(line);
            for (const RealPart &part : realParts()) {
                // Whether a file may build something is decided part by part: owning one part
                // gives it no right to build another on the same line.
                if (built.contains(part.name) && !mayBuild(relative, part))
                    faults << relative + QLatin1Char(':') + QString::number(number) + QStringLiteral(": builds ") +
                                  part.name;
            }
        });
    }
    return faults;
}

} // namespace

TEST(CompositionRoot, ReadsConstructionsNotMentions)
{
    struct Case {
        const char *line;
        QStringList built;
    };
    // Rows with an empty list are mentions that must not count: declarations, references,
    // pointers, smart pointer members, enum values, comments and longer names. A new form of
    // construction in the sources should get a row here along with its pattern.
    const Case cases[] = {
        {"m = std::make_unique<QSettings>(path, QSettings::IniFormat);", {"QSettings"}},
        {"services.desktop = std::make_shared<LinuxDesktopServices>();", {"LinuxDesktopServices"}},
        {"m_masker = std::make_shared<const GrabCutMasker>();", {"GrabCutMasker"}},
        {"auto *s = new TimerScheduler(this);", {"TimerScheduler"}},
        {"    QSettings settings(path, QSettings::IniFormat);", {"QSettings"}},
        {"    SystemClock clock;", {"SystemClock"}},
        {"QSettings{path, QSettings::IniFormat}.sync();", {"QSettings"}},
        {"board.setOutput(SoundOutput::audioDevice());", {"SoundOutput::audioDevice"}},
        {"c.cloudRoot = CloudFolder::root();", {"CloudFolder::root"}},
        {"services.resolve = ImageIntake::resolver(services.fetch);", {"ImageIntake::resolver"}},
        {"    CutoutMaker::prepare(picture, std::move(tools), context, std::move(done));", {"CutoutMaker::prepare"}},
        {"m_read = PictureReading::onWorkers(QThreadPool::globalInstance());", {"PictureReading::onWorkers"}},
        {"PictureReading::read(m_readPictures, std::move(readers), this, busy, then);", {}},
        {"using Resolve = ImageIntake::Resolve;", {}},
        {"class QSettings;", {}},
        {"void save(QSettings &settings, const QRect &frame);", {}},
        {"std::unique_ptr<QSettings> m_settings;", {}},
        {"    QSettings *settings = nullptr;", {}},
        {"const QSettings user(QSettings::IniFormat, QSettings::UserScope);", {"QSettings"}},
        {"return settingsFlag(m_settings.value(QSettings::IniFormat));", {}},
        {"class DbusPowerProfile final : public PowerProfile {", {}},
        {"// The exporter once built its own LinuxDesktopServices().", {}},
        {"std::shared_ptr<WebFetcherJob> job;", {}},
    };
    for (const Case &c : cases) {
        // The whole list is compared, so a second part wrongly found on a line fails just as a
        // missed one does.
        EXPECT_EQ(builtOn(QString::fromUtf8(c.line)), c.built) << c.line;
    }
}

TEST(CompositionRoot, OnlyServicesBuildsTheRealPartsAndAnAddedOneFails)
{
    QTemporaryDir copy;
    // The test works on a copy because it appends faulty lines later, and the real sources must
    // stay untouched.
    SourceTree::copyTree(QStringLiteral(HOLLYQUILL_SOURCE_DIR), copy.path());
    // This is the check of the real sources. What follows only proves that the search would notice
    // a fault, so that an empty list means something.
    const QStringList before = rootFaults(copy.path());
    EXPECT_TRUE(before.isEmpty()) << SourceTree::lines(before);

    // The exporter defaulting its desktop services again, the storage opening its own settings, and
    // the picture import cutting out on its own.
    const QString exporter = copy.filePath(QStringLiteral("Export/Exporter.cpp"));
    const QString storage = copy.filePath(QStringLiteral("Model/Storage.cpp"));
    const QString import = copy.filePath(QStringLiteral("Model/PictureImport.cpp"));
    // The line numbers below are counted from files already in the tree, so a moved or renamed one
    // has to stop the test here with a clear cause.
    ASSERT_TRUE(QFileInfo(exporter).isFile() && QFileInfo(storage).isFile() && QFileInfo(import).isFile());
    const int exporterLine = SourceTree::lineCount(exporter) + 2;
    const int storageLine = SourceTree::lineCount(storage) + 2;
    const int importLine = SourceTree::lineCount(import) + 2;
    SourceTree::append(exporter, "\nstatic auto desktop = std::make_shared<LinuxDesktopServices>();\n");
    SourceTree::append(storage, "\nstatic QSettings own(QStringLiteral(\"x.ini\"), QSettings::IniFormat);\n");
    // This line must be reported once, as CutoutMaker::preparer. The shorter CutoutMaker::prepare
    // is also in the list, but needs its parenthesis directly after the name.
    SourceTree::append(import, "\nstatic auto cut = CutoutMaker::preparer({}, nullptr);\n");
    // Services itself, and a part's own file, may build it.
    SourceTree::append(copy.filePath(QStringLiteral("App/ServicesMore.cpp")), "auto s = new TimerScheduler;\n");
    // Allowed by the owners of TimerScheduler, while the line in ServicesMore.cpp is allowed by
    // its path. Neither may appear in the result.
    SourceTree::append(copy.filePath(QStringLiteral("Support/Scheduler.cpp")), "\nTimerScheduler spare;\n");

    const QStringList after = rootFaults(copy.path());
    // The comparison is exact and ordered, with files in path order, so it also fails if an
    // allowed construction is reported.
    EXPECT_EQ(after, (QStringList{
                         QStringLiteral("Export/Exporter.cpp:%1: builds LinuxDesktopServices").arg(exporterLine),
                         QStringLiteral("Model/PictureImport.cpp:%1: builds CutoutMaker::preparer").arg(importLine),
                         QStringLiteral("Model/Storage.cpp:%1: builds QSettings").arg(storageLine),
                     }))
        << SourceTree::lines(after);
}
