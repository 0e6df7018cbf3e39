/*
 * Runs the scripted demo from start to finish with fake outputs and very short delays, then
 * compares its report with the files it left behind. The hooks replace window capture, exports,
 * printing and quitting, while the list, its keeper and the storage are those of the store
 * fixture. Each test opens a list, builds the demo, sets the timing, connects to the finished
 * signal and only then starts it, since the run goes on in the event loop.
 */
#include "App/DemoMode.h"

#include "../Model/ListStoreFixture.h"
#include "TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>

namespace {

// The store's cut-outs never answer: a picture imported stays in the works.
struct Demo : StoreFixture {
    // Separate from the fixture's own folder, so the files listed here can only come from the
    // demo.
    QTemporaryDir output;
    QStringList printed;
    int quits = 0;
    bool finished = false;

    void addImportParts(PictureImport::Parts &parts) override
    {
        parts.cutOut = [](const QImage &, QObject *, std::function<void(const CutoutMaker::Outcome &)>) {};
    }
    // Hooks that all succeed. A test changes its own copy to make one fail. They capture the
    // fixture, which therefore has to outlive the demo.
    DemoMode::Hooks hooks()
    {
        DemoMode::Hooks h;
        h.capture = [] {
            QImage image(20, 30, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            return std::optional<QImage>(image);
        };
        h.pngData = [] { return std::optional<QByteArray>("png"); };
        h.writePDF = [](const QString &path) {
            QFile file(path);
            // Success needs all four bytes written: a file that opens but takes less counts as a
            // failed export.
            return file.open(QIODevice::WriteOnly) && file.write("%PDF") == 4;
        };
        h.shareText = [](const WishList &list) { return QStringLiteral("Liste : ") + list.title; };
        h.failedSaves = [this] { return keeper->failedSaves(); };
        h.save = [this] { keeper->save(store->list()); };
        h.quit = [this] { ++quits; };
        h.print = [this](const QString &line) { printed << line; };
        return h;
    }
    // Steps and polls last 0.01 and the limits 0.2 to 0.3, so a wait still polls many times before
    // giving up and the whole run stays well within the tests' 5 s.
    static DemoMode::Timing quick()
    {
        DemoMode::Timing t;
        t.beforeFirstCapture = t.beforePagePlaced = t.beforeCutting = t.betweenPictures = t.betweenStickers = 0.01;
        t.beforeReport = 0.01;
        t.firstGiftPoll = t.calmPoll = 0.01;
        t.firstGiftLimit = 0.3;
        t.firstCalmLimit = t.finalCalmLimit = 0.2;
        return t;
    }
    QString read(const QString &name) const
    {
        QFile file(QDir(output.path()).filePath(name));
        // A marker instead of an empty string, so a missing file can't pass for an empty one.
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString("<none>");
    }
};

TEST_F(Demo, WithoutPicturesItCapturesExportsReportsAndQuits)
{
    WishList list = WishList::makeNew();
    list.title = "Noël";
    open(list);
    DemoMode demo(*store, *pictures, output.path(), {}, hooks());
    demo.setTiming(quick());
    QObject::connect(&demo, &DemoMode::finished, [this] { finished = true; });
    demo.start();
    // The second start must be ignored: a second run would repeat report lines and raise the quit
    // count above 1.
    demo.start();
    ASSERT_TRUE(TestSupport::waitUntil([&] { return finished; }, 5000));

    // The order matters as well as the text, for the lists are compared whole.
    const QStringList expected = {"0 image(s) à découper", "toutes les animations sont terminées",
                                  "0 découpage(s), 0 gommette(s) sur la feuille", "PDF enregistré", "fin de la démo"};
    EXPECT_EQ(demo.report(), expected);
    ASSERT_EQ(printed.size(), expected.size());
    // Printed lines carry a prefix that the report and its file leave out.
    EXPECT_EQ(printed.first(), "🎄 démo : 0 image(s) à découper");
    EXPECT_EQ(read("rapport.txt"), expected.join('\n'));
    EXPECT_EQ(read("texte-partage.txt"), "Liste : Noël");
    EXPECT_EQ(read("liste.png"), "png");
    // entryList() sorts by name and the comparison is exact, so an extra or leftover file fails
    // too. Without pictures, no capture numbered 2 or 3 is made.
    EXPECT_EQ(QDir(output.path()).entryList(QDir::Files),
              QStringList({"1-feuille-vide.png", "4-feuille-remplie.png", "liste.pdf", "liste.png", "rapport.txt",
                           "texte-partage.txt"}));
    EXPECT_EQ(quits, 1);
    EXPECT_FALSE(demo.failed());
    EXPECT_TRUE(store->list().stickers.empty());
}

// An output folder named through a link (to another disk, say) receives every file.
TEST_F(Demo, ItsOutputsGoThroughALinkedFolder)
{
    open(WishList::makeNew());
    ASSERT_TRUE(QDir().mkpath(output.path() + "/disque"));
    ASSERT_TRUE(QFile::link(output.path() + "/disque", output.path() + "/lien"));
    DemoMode demo(*store, *pictures, output.path() + "/lien", {}, hooks());
    demo.setTiming(quick());
    QObject::connect(&demo, &DemoMode::finished, [this] { finished = true; });
    demo.start();
    ASSERT_TRUE(TestSupport::waitUntil([&] { return finished; }, 5000));
    // Looks in the real folder, not through the link, to prove where the files ended up.
    EXPECT_EQ(QDir(output.path() + "/disque").entryList(QDir::Files),
              QStringList({"1-feuille-vide.png", "4-feuille-remplie.png", "liste.pdf", "liste.png",
                           "rapport.txt", "texte-partage.txt"}));
    EXPECT_FALSE(demo.failed());
}

// The wait has to be for a gift that wasn't there at the start. As the cut-out never answers, the
// demo must reach its limit, report it, and still go through the remaining steps.
TEST_F(Demo, AListThatHadGiftsDoesNotEndTheWaitForTheFirstPicture)
{
    WishList list = WishList::makeNew();
    list.items.push_back(ModelSamples::gift("00000000-0000-0000-0000-000000000001", "Ancien"));
    open(list);
    QFile picture(folder.filePath("Velo__49 €.png"));
    ASSERT_TRUE(picture.open(QIODevice::WriteOnly));
    QImage(8, 8, QImage::Format_RGB32).save(&picture, "PNG");
    // Closed before the demo starts, so the whole PNG is on disk when it is read.
    picture.close();

    auto h = hooks();
    // Empty results make the capture and the PNG export fail. Each leaves a warning in the report
    // and the run goes on.
    h.capture = [] { return std::optional<QImage>(); };
    h.pngData = [] { return std::optional<QByteArray>(); };
    // Neither of these folders exists yet; the report found there at the end shows that the demo
    // creates them.
    DemoMode demo(*store, *pictures, output.path() + "/nested/out", {picture.fileName()}, h);
    demo.setTiming(quick());
    QObject::connect(&demo, &DemoMode::finished, [this] { finished = true; });
    demo.start();
    ASSERT_TRUE(TestSupport::waitUntil([&] { return finished; }, 5000));

    const QStringList report = demo.report();
    ASSERT_GE(report.size(), 3);
    EXPECT_EQ(report.at(0), "1 image(s) à découper");
    EXPECT_EQ(report.at(1), "⚠️ capture de la fenêtre impossible (1-feuille-vide.png)");
    // Waited for its own gift until the limit, not answered at once by the old one.
    ASSERT_TRUE(report.at(2).startsWith("première image prête en 0.")) << report.at(2).toStdString();
    // The text before the number is 24 characters long, so mid(24, 3) takes a figure such as
    // "0.3". That is the limit set in quick(), and the old gift would have given about 0.0.
    EXPECT_GE(report.at(2).mid(24, 3).toDouble(), 0.3);
    EXPECT_EQ(report.at(3), "⚠️ la première image n'est pas arrivée sur la feuille");
    EXPECT_TRUE(demo.failed());
    EXPECT_TRUE(report.contains("⚠️ export PNG impossible"));
    EXPECT_TRUE(report.contains("• Ancien  : 3 points de découpe, cadre 0.80×0.75, 180×180 sur la feuille") ||
                report.filter("• Ancien").size() == 1);
    // The stickers are added even though the picture never arrived.
    EXPECT_EQ(store->list().stickers.size(), 3u);
    EXPECT_TRUE(QFile::exists(output.path() + "/nested/out/rapport.txt"));
}

} // namespace

// Saves the disk refused during the run make it end as a failure, with a report line saying so.
TEST_F(Demo, RefusedSavesEndItAsAFailure)
{
    open(WishList::makeNew());
    // The folder of lists is moved aside and a link put in its place. The path still leads to a
    // real folder, yet the storage refuses to save through it, unlike the demo's output folder.
    const QString lists = storage->folders().lists();
    ASSERT_TRUE(QDir().rename(lists, lists + "-ailleurs"));
    ASSERT_TRUE(QFile::link(lists + "-ailleurs", lists));
    store->setText(ListStore::ListText::title, "Noël");
    // Three steps bring the refusal back: the delay starts the autosave, flush() waits for the
    // writer, and the posted events deliver its answer to this thread.
    advance(int(ListKeeper::autosaveDelay.count()));
    storage->files().flush();
    QCoreApplication::sendPostedEvents();

    DemoMode demo(*store, *pictures, output.path(), {}, hooks());
    demo.setTiming(quick());
    QObject::connect(&demo, &DemoMode::finished, [this] { finished = true; });
    demo.start();
    ASSERT_TRUE(TestSupport::waitUntil([&] { return finished; }, 5000));
    EXPECT_TRUE(demo.failed());
    // The edit above, and the demo's own saves whose answer came back before the report.
    EXPECT_TRUE(demo.report().contains(QRegularExpression("⚠️ [1-9][0-9]* enregistrement\\(s\\) refusé\\(s\\) par le disque")))
        << read("rapport.txt").toStdString();
}
