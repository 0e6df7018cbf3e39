/*
 * Takes pictures from files or pasteboard data to gifts in the open list and checks each stage
 * from outside. Pasteboard data other than files is first resolved to a picture, then every
 * picture is cut out, and the gift is added only when the cut-out answers. With StoreImport the
 * tests give both answers themselves, through `resolving` and `cuts`, and move time by hand with
 * advance(), so they choose the order of events. With StoreImportCutting the cutting really runs
 * and the tests wait for it. The busy count links the stages: it rises for each accepted picture
 * and must return to zero however the import ends.
 */
#include "StoreImportFixture.h"
#include "Support/TextRules.h"
#include "TestSupport.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMimeData>
#include <iostream>
#include <memory>

TEST_F(StoreImport, FilesAtAPointStartStaggeredAndOffset)
{
    open(sampleList());
    std::vector<qint64> busy;
    QObject::connect(store.get(), &ListStore::busyCountChanged, [&](qint64 count) { busy.push_back(count); });
    const QList<QUrl> urls{file(QStringLiteral("petit_train-bleu.png"), pictureBytes(30, 30)),
                           file(QStringLiteral("IMG_0001.jpg"), pictureBytes(20, 10, "JPEG")),
                           file(QStringLiteral("poupée_de_chiffon.png"), pictureBytes(10, 20))};

    pictures->importFiles(urls, Point{100, 200}, Hints{});
    // All three files are counted at once although none is being cut yet, so the count covers
    // waiting files too.
    EXPECT_EQ(store->busyCount(), 3);
    EXPECT_TRUE(cuts.empty()); // every cut-out starts later, the first one too
    // Even a delay of zero goes through the scheduler, so the first cut-out needs this call to
    // start.
    advance(0);
    ASSERT_EQ(cuts.size(), 1u);
    // Starts are 350 apart: at 349 the second file still waits, one more lets it go, and another
    // 350 brings the third at 700.
    advance(349);
    EXPECT_EQ(cuts.size(), 1u);
    advance(1);
    advance(350);
    ASSERT_EQ(cuts.size(), 3u);
    EXPECT_EQ(cuts[0].at.count(), 0);
    EXPECT_EQ(cuts[1].at.count(), 350);
    EXPECT_EQ(cuts[2].at.count(), 700);
    EXPECT_EQ(cuts[1].picture.size(), QSize(20, 10));

    // Each gift arrives when its own cut-out is ready, in any order.
    const std::vector<std::pair<int, double>> answers{{2, 0.5}, {0, 1}, {1, 2}};
    for (const auto &[index, aspect] : answers)
        cuts[std::size_t(index)].done(prepared(QStringLiteral("cut%1.png").arg(index), aspect));
    ASSERT_EQ(store->list().items.size(), 6u);
    // The sample list already holds three gifts, so the new ones begin at index 3, in the order of
    // the answers: files 2, 0, 1.
    const auto &items = store->list().items;
    // The position follows the file's index and not its arrival. Each index moves the centre by 28
    // both ways, so file 2 lands at 100 + 2 × 28 = 156 and 200 + 2 × 28 = 256.
    EXPECT_EQ(items[3].center, (Point{156, 256}));
    EXPECT_EQ(items[3].title, QStringLiteral("poupée de chiffon"));
    EXPECT_EQ(items[4].center, (Point{100, 200}));
    EXPECT_EQ(items[4].title, QStringLiteral("petit train bleu"));
    EXPECT_EQ(items[5].center, (Point{128, 228}));
    EXPECT_EQ(items[5].title, QString()); // "IMG 0001" reads like no words
    // Three steps up while importFiles runs, then one step down for each answer.
    EXPECT_EQ(busy, (std::vector<qint64>{1, 2, 3, 2, 1, 0}));
}

TEST_F(StoreImport, AnUnreadableFileKeepsItsPlace)
{
    open(sampleList());
    // Only the second entry can give a picture: the first has a PNG signature with broken data
    // behind it, the third is not a local file and the fourth does not exist.
    const QList<QUrl> urls{file(QStringLiteral("abime.png"), "\x89PNG\r\n\x1a\n but broken"),
                           file(QStringLiteral("robot.png"), pictureBytes(12, 12)),
                           QUrl(QStringLiteral("https://exemple.fr/pas-un-fichier.png")),
                           QUrl::fromLocalFile(files.filePath(QStringLiteral("absent.png")))};
    pictures->importFiles(urls, Point{300, 400}, Hints{QStringLiteral("Mon robot"), {}, {}});
    // Entries that give no picture are left out of the count, so no later answer has to take them
    // off again.
    EXPECT_EQ(store->busyCount(), 1);
    // The readable file keeps the start of index 1 although nothing runs at index 0. Were delays
    // counted over readable files only, it would start at 0 and be cut by now.
    advance(349);
    EXPECT_TRUE(cuts.empty());
    advance(1);
    ASSERT_EQ(cuts.size(), 1u);
    cuts[0].done(prepared(QStringLiteral("robot.png")));
    EXPECT_EQ(lastGift().center, (Point{328, 428}));
    EXPECT_EQ(lastGift().title, QStringLiteral("Mon robot")); // a hint wins over the file's name
    EXPECT_EQ(store->busyCount(), 0);
    // The files that gave nothing are told, as a pasteboard that gives nothing is.
    EXPECT_TRUE(showing(lookingFailed));
    for (const char *name : {"abime.png", "pas-un-fichier.png", "absent.png"})
        EXPECT_NE(std::find(journal.begin(), journal.end(), QStringLiteral("image illisible : ") + QLatin1String(name)),
                  journal.end())
            << name;
}

TEST_F(StoreImport, ANewGiftIsFreshUnselectedOnTopAndOneUndoStep)
{
    open(sampleList());
    // Selected beforehand, so that the empty selection checked below is an effect of the import.
    store->sheet().select(giftA());
    const auto pasted = std::make_unique<QMimeData>();
    pasted->setData(QStringLiteral("text/plain"), "https://shop.example/robot");

    ASSERT_TRUE(pictures->importFrom(pasted.get(), Point{250, 300}, {}));
    EXPECT_EQ(store->busyCount(), 1);
    // The resolver is asked during importFrom itself, and its answer starts the cut-out directly.
    // Neither step needs advance(), unlike the staggered files.
    ASSERT_EQ(resolving.size(), 1u);
    EXPECT_EQ(resolving[0].request.sources.size(), 1u);
    QImage picture(50, 25, QImage::Format_RGB32);
    picture.fill(Qt::yellow);
    resolving[0].done(Result{picture, Hints{QStringLiteral("  Robot   danseur | Boutique"),
                                            QUrl(QStringLiteral("https://shop.example/robot?c=é")),
                                            QStringLiteral("49,90 €")}});
    ASSERT_EQ(cuts.size(), 1u);
    EXPECT_EQ(cuts[0].picture, picture);
    cuts[0].done(prepared(QStringLiteral("robot-cut.png"), 2));

    ASSERT_EQ(store->list().items.size(), 4u);
    const WishItem &gift = lastGift();
    EXPECT_EQ(gift.imageFile, QStringLiteral("robot-cut.png"));
    EXPECT_EQ(gift.imageAspect, 2);
    EXPECT_EQ(gift.cutPolygon, (std::vector<Point>{{0.1, 0.2}, {0.9, 0.25}, {0.5, 0.95}}));
    EXPECT_EQ(gift.center, (Point{250, 300}));
    EXPECT_EQ(gift.width, 205);
    // The expected title is computed with the same rule, so this shows that the hint is cleaned
    // but not what cleaning yields.
    EXPECT_EQ(gift.title, TextRules::cleanedGiftTitle(QStringLiteral("  Robot   danseur | Boutique")));
    EXPECT_EQ(gift.price, QStringLiteral("49,90 €"));
    // The link is stored percent-encoded: é becomes its two UTF-8 bytes, C3 and A9.
    EXPECT_EQ(gift.link, QStringLiteral("https://shop.example/robot?c=%C3%A9"));
    EXPECT_TRUE(store->sheet().freshIDs().contains(gift.id));
    EXPECT_EQ(store->sheet().selection(), std::nullopt);
    EXPECT_TRUE(cache.contains(QStringLiteral("robot-cut.png")));
    EXPECT_EQ(journal.back(), QStringLiteral("cadeau ajouté : ") + gift.title);
    EXPECT_EQ(store->busyCount(), 0);

    // The gift with its picture and texts is a single step, so one undo brings the list back to
    // three gifts.
    ASSERT_EQ(undo.count(), 1);
    EXPECT_EQ(undo.undoText(), QStringLiteral("Ajouter un cadeau"));
    undo.undo();
    EXPECT_EQ(store->list().items.size(), 3u);
}

TEST_F(StoreImport, FailuresEndInTheirToasts)
{
    open(sampleList());
    std::vector<qint64> busy;
    QObject::connect(store.get(), &ListStore::busyCountChanged, [&](qint64 count) { busy.push_back(count); });

    // Nothing usable: refused, nothing shown, nothing counted.
    const auto words = std::make_unique<QMimeData>();
    words->setText(QStringLiteral("un robot"));
    // Words without a link are refused, and so is a null pasteboard, which is valid input. The
    // false return is the only sign of it.
    EXPECT_FALSE(pictures->importFrom(words.get(), std::nullopt, {}));
    EXPECT_FALSE(pictures->importFrom(nullptr, std::nullopt, ImageIntake::Option::allowPromises));
    EXPECT_TRUE(busy.empty());
    EXPECT_EQ(emitted(QStringLiteral("toast")), 0);

    // No source gives a picture.
    const auto link = std::make_unique<QMimeData>();
    link->setText(QStringLiteral("https://shop.example/sans-image"));
    // A true result only means that there is something to look into. Whether it holds a picture is
    // known later, when the resolver answers.
    ASSERT_TRUE(pictures->importFrom(link.get(), std::nullopt, {}));
    resolving.back().done(std::nullopt);
    EXPECT_TRUE(showing(lookingFailed));
    ASSERT_FALSE(journal.empty());
    EXPECT_EQ(journal.back(), QStringLiteral("aucune image trouvée dans ce qui est collé ou lâché"));
    EXPECT_TRUE(cuts.empty());

    // The cut-out fails.
    ASSERT_TRUE(pictures->importFrom(link.get(), std::nullopt, {}));
    resolving.back().done(Result{QImage(5, 5, QImage::Format_RGB32), {}});
    ASSERT_EQ(cuts.size(), 1u);
    cuts[0].done(CutoutMaker::Failure{CutoutMaker::Failure::Kind::tooSmall, {}, 0});
    EXPECT_TRUE(showing(cuttingFailed));

    EXPECT_EQ(store->list().items.size(), 3u);
    EXPECT_EQ(undo.count(), 0);
    // The two accepted imports each go up and down once. A failure path that did not count down
    // would leave the store busy for good.
    EXPECT_EQ(busy, (std::vector<qint64>{1, 0, 1, 0}));
}

TEST_F(StoreImport, FilesOnThePasteboardGoToTheFileImport)
{
    open(sampleList());
    const auto dropped = std::make_unique<QMimeData>();
    dropped->setUrls({file(QStringLiteral("cheval_a_bascule.png"), pictureBytes(16, 16)),
                      file(QStringLiteral("lettre.txt"), "Cher Père Noël")});
    // The second line of this format is a title. It has the accents that the file name lacks, so
    // the gift's title shows which of the two was used.
    dropped->setData(QStringLiteral("_NETSCAPE_URL"), "https://exemple.fr/cheval\nCheval à bascule");
    ASSERT_TRUE(pictures->importFrom(dropped.get(), Point{60, 60}, ImageIntake::Option::allowPromises));
    // Files on the pasteboard take precedence over the link beside them: the resolver is not
    // asked, and the text file is passed over without being counted.
    EXPECT_TRUE(resolving.empty());
    EXPECT_EQ(store->busyCount(), 1);
    advance(0);
    ASSERT_EQ(cuts.size(), 1u);
    cuts[0].done(prepared(QStringLiteral("cheval.png")));
    EXPECT_EQ(lastGift().title, QStringLiteral("Cheval à bascule"));
    // A drop at 60 is too near the corner for a gift 205 wide and high, so the centre moves to
    // 0.35 × 205 = 71.75 on both axes.
    EXPECT_EQ(lastGift().center, (Point{71.75, 71.75}));
}

TEST_F(StoreImport, AGiftWithoutTitleIsJournaledWithoutName)
{
    open(sampleList());
    pictures->importFiles({file(QStringLiteral("1234.png"), pictureBytes(8, 8))}, std::nullopt, Hints{});
    advance(0);
    ASSERT_EQ(cuts.size(), 1u);
    cuts[0].done(prepared(QStringLiteral("a.png")));
    EXPECT_EQ(lastGift().title, QString());
    EXPECT_EQ(journal.back(), QStringLiteral("cadeau ajouté : (sans nom)"));
}

TEST_F(StoreImport, ACutOutReadyAfterTheListChangedIsDropped)
{
    open(sampleList());
    const auto link = std::make_unique<QMimeData>();
    link->setText(QStringLiteral("https://shop.example/robot"));
    ASSERT_TRUE(pictures->importFrom(link.get(), std::nullopt, {}));
    pictures->importFiles({file(QStringLiteral("robot.png"), pictureBytes(8, 8))}, std::nullopt, Hints{});
    // Starts the file's cut-out before the link is resolved, so cuts[0] belongs to the file and
    // cuts[1] to the link.
    advance(0);
    resolving.back().done(
        Result{QImage(30, 30, QImage::Format_RGB32), Hints{QStringLiteral("Robot"), {}, {}}});
    ASSERT_EQ(cuts.size(), 2u);

    // Another list is opened meanwhile.
    const WishList other = [] {
        WishList list = WishList::makeNew();
        list.title = QStringLiteral("Liste de Tom");
        return list;
    }();
    storage->files().save(other);
    keeper->openList(other.id);
    ASSERT_EQ(store->list().id, other.id);
    // Counted after the switch, so that only steps added by the late answers would show.
    const std::size_t steps = std::size_t(undo.count());

    // Both answers belong to the former list. They must leave the new list and its undo history
    // alone, yet still count down, or the store would stay busy.
    cuts[0].done(prepared(QStringLiteral("file.png")));
    cuts[1].done(prepared(QStringLiteral("robot.png")));
    EXPECT_EQ(store->list(), other);
    EXPECT_EQ(std::size_t(undo.count()), steps);
    EXPECT_FALSE(store->toast().has_value());
    EXPECT_FALSE(cache.contains(QStringLiteral("robot.png")));
    EXPECT_EQ(journal.back(), QStringLiteral("cadeau non ajouté, une autre liste est ouverte : Robot"));
    EXPECT_EQ(store->busyCount(), 0);
}

TEST_F(StoreImportCutting, APictureBecomesAStoredGiftAndATinyOneAToast)
{
    open(sampleList());
    pictures->importFiles({file(QStringLiteral("ballon_rouge.png"), pictureBytes(64, 48)),
                        file(QStringLiteral("miette.png"), pictureBytes(5, 5))},
                       std::nullopt, Hints{});
    EXPECT_EQ(store->busyCount(), 2);
    advance(0);
    // The first picture is finished before time moves on to the second, so the gift count of 4 can
    // only come from the balloon.
    ASSERT_TRUE(TestSupport::waitUntil([&] { return store->list().items.size() == 4; }, 10000));
    advance(350);
    // The tiny picture adds no gift, so the wait is on the busy count instead.
    ASSERT_TRUE(TestSupport::waitUntil([&] { return store->busyCount() == 0; }, 10000));

    EXPECT_EQ(store->list().items.size(), 4u);
    const WishItem &gift = lastGift();
    EXPECT_EQ(gift.title, QStringLiteral("ballon rouge"));
    EXPECT_NEAR(gift.imageAspect, 64.0 / 48.0, 1e-9);
    EXPECT_GE(gift.cutPolygon.size(), 3u);
    EXPECT_TRUE(cache.contains(gift.imageFile));
    // One gift, one file: the failed cut-out has left nothing in the images folder.
    EXPECT_EQ(QDir(storage->folders().images()).entryList(QDir::Files), QStringList{gift.imageFile});
    EXPECT_TRUE(showing(cuttingFailed));
}

// The store never makes a list its own files would refuse: a full sheet takes no more gifts, and a
// hinted text too long to keep is left out.
TEST_F(StoreImport, AFullSheetTakesNoMoreGiftsAndTooLongHintsAreLeftOut)
{
    WishList full = sampleList();
    while (full.items.size() < ListCoding::Limits::sheetGifts) {
        WishItem more = full.items[0];
        more.id = QUuid::createUuid();
        full.items.push_back(more);
    }
    open(full);
    const QString tooLong(ListCoding::Limits::textLength + 1, QChar(u'9'));
    // Runs one whole import, from pasteboard to answered cut-out. A failing ASSERT_TRUE in here
    // leaves only the lambda, and the test goes on after the call.
    const auto cutWith = [&](const Hints &hints) {
        const auto link = std::make_unique<QMimeData>();
        link->setText(QStringLiteral("https://shop.example/robot"));
        ASSERT_TRUE(pictures->importFrom(link.get(), std::nullopt, {}));
        QImage picture(50, 25, QImage::Format_RGB32);
        picture.fill(Qt::yellow);
        resolving.back().done(Result{picture, hints});
        cuts.back().done(prepared(QStringLiteral("robot-cut.png"), 2));
    };
    cutWith(Hints{QStringLiteral("Robot"), std::nullopt, std::nullopt});
    // The import was accepted and the picture cut although the sheet was full. The limit is
    // applied at the moment the gift would be added.
    EXPECT_EQ(store->list().items.size(), ListCoding::Limits::sheetGifts);
    EXPECT_TRUE(showing(QStringLiteral("Ta feuille est pleine ! Enlève un cadeau pour en coller un autre.")));
    EXPECT_EQ(journal.back(), QStringLiteral("cadeau non ajouté, la feuille est pleine : Robot"));
    EXPECT_EQ(undo.count(), 0);
    EXPECT_EQ(store->busyCount(), 0);

    // Frees exactly one place, so the next gift brings the sheet back to its limit.
    store->commit(QStringLiteral("Enlever"), AnimationSpec::none(),
                  [](WishList &list) { list.items.pop_back(); });
    cutWith(Hints{QStringLiteral("Robot"), QUrl(QStringLiteral("https://shop.example/") + tooLong), tooLong});
    ASSERT_EQ(store->list().items.size(), ListCoding::Limits::sheetGifts);
    EXPECT_EQ(lastGift().title, QStringLiteral("Robot"));
    // An overlong link is dropped whole, as a shortened one would point elsewhere, while the price
    // keeps its first textLength characters.
    EXPECT_EQ(lastGift().link, QString());
    EXPECT_EQ(lastGift().price, tooLong.left(ListCoding::Limits::textLength));
    EXPECT_NO_THROW(ListCoding::decode(ListCoding::encode(store->list())));
}

// A disk that refuses the picture is named as the disk, in the words of a refused save; no gift, no
// picture and no temporary file is left behind.
TEST_F(StoreImportCutting, ADiskRefusingThePictureIsNamedAndLeavesNothing)
{
    using Trouble = std::shared_ptr<void>;
    const std::vector<TestSupport::DiskTrouble> cases = TestSupport::refusingDisks();
    open(sampleList());
    for (const TestSupport::DiskTrouble &c : cases) {
        SCOPED_TRACE(c.what);
        QString why;
        // The handle lives until the end of this turn, so the import and its checks run while it
        // is held. A null one means the case cannot be set up here, and `why` tells the reason.
        const Trouble trouble = c.make(storage->folders().images(), why);
        if (!trouble) {
            std::cout << "skipped: " << c.what << ": " << why.toStdString() << std::endl;
            continue;
        }
        // Hidden files are listed too, so that a leftover temporary file with a dot name would be
        // noticed. The listing comes after the trouble is set up, so anything that setup adds is
        // not blamed on the import.
        const QStringList before = QDir(storage->folders().images()).entryList(QDir::Files | QDir::Hidden);
        pictures->importFiles({file(QStringLiteral("ballon_rouge.png"), pictureBytes(64, 48))}, std::nullopt, Hints{});
        advance(0);
        ASSERT_TRUE(TestSupport::waitUntil([&] { return store->busyCount() == 0; }, 10000));
        EXPECT_TRUE(store->toast() && store->toast()->text == c.said)
            << (store->toast() ? store->toast()->text.toStdString() : std::string("no bubble"));
        EXPECT_EQ(store->list().items.size(), sampleList().items.size());
        EXPECT_EQ(QDir(storage->folders().images()).entryList(QDir::Files | QDir::Hidden), before);
    }
}
