// Drags and drops synthesized on the sheet view's viewport: the journaled steps, the highlight flag,
// the rustle, and where on the sheet a drop lands.
#include "../Model/ListStoreFixture.h"
#include "Import/PictureDecoder.h"
#include "Support/Journal.h"
#include "Support/WorkerPool.h"
#include "Views/DropTarget.h"
#include "Views/Motion/FrameClock.h"
#include "Views/Shared/SheetContext.h"
#include "Views/Sheet/BubbleStack.h"
#include "Views/Sheet/SheetScene.h"
#include "Views/Sheet/StatusBubbleItem.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QGraphicsView>
#include <QImage>
#include <QMimeData>
#include <QThreadPool>
#include <QtEndian>

#include <memory>

namespace {

// PNG's CRC-32, worked out bit by bit, lowest bit first. Starting from all ones and inverting at
// the end belong to the definition; empty input gives 0.
quint32 crc32(const QByteArray &bytes)
{
    quint32 crc = 0xffffffffu;
    for (const char c : bytes) {
        // Plain char may be signed: without the cast a byte such as 0x89 would be sign-extended
        // and flip the upper 24 bits too.
        crc ^= quint8(c);
        // 0u - (crc & 1u) is all ones when the lowest bit is set and zero otherwise, so the
        // polynomial is mixed in only for a set bit, without a branch.
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// Lays a chunk out as length, type, data, checksum, the numbers big-endian. The length counts the
// data alone while the checksum covers type and data, which is why those two are joined first.
QByteArray pngChunk(const char *type, const QByteArray &data)
{
    QByteArray chunk(4, Qt::Uninitialized);
    qToBigEndian(quint32(data.size()), chunk.data());
    const QByteArray body = QByteArray(type) + data;
    QByteArray crc(4, Qt::Uninitialized);
    qToBigEndian(crc32(body), crc.data());
    return chunk + body + crc;
}

// A grey PNG of that size and bit depth whose every row is zero, its chunks' checksums right: a few
// kilobytes however large the picture it announces.
QByteArray zeroPng(quint32 width, quint32 height, int depth)
{
    // The five bytes after width and height are depth, colour type, compression, filter and
    // interlace; those left at zero mean grey, deflate, the standard filters and no interlacing.
    QByteArray header(13, '\0');
    qToBigEndian(width, header.data());
    qToBigEndian(height, header.data() + 4);
    header[8] = char(depth);
    // One filter byte, then the pixels packed and rounded up to whole bytes: 8200 pixels at 1 bit
    // take 1 + 1025 = 1026 bytes. Times 8200 rows that is 8.4 million bytes, so this picture is
    // held whole, whereas 50000 by 50000 at 8 bits gets a single row.
    const qsizetype row = 1 + (qsizetype(width) * depth + 7) / 8;
    // Held whole up to 16 MB unpacked; a larger one holds one row only.
    const QByteArray rows(row * height <= (16 << 20) ? row * height : row, '\0');
    const QByteArray zlib = qCompress(rows, 9).mid(4); // Qt puts the length first
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", header) + pngChunk("IDAT", zlib) +
           pngChunk("IEND", {});
}

// Any two readings are equal, so the durations in the journal are the same on each run and whole
// lines can be compared.
double stillClock()
{
    return 50.0;
}

// A DropTarget on a shown, empty sheet over a real store. Tests send it drag events through enter,
// move, leave and drop, and the cut-out is replaced by a recorder, so a test decides when it
// finishes and with what outcome.
struct DropTargetTest : StoreFixture {
    // A cut-out asked for and not yet answered: the import stays pending until a test calls done.
    struct Cut {
        QImage picture;
        std::function<void(const CutoutMaker::Outcome &)> done;
    };

    QTemporaryDir files;
    std::vector<Cut> cuts;
    QStringList lines;
    std::vector<SheetSound> played;
    // The two weights keep both kinds apart in one number: 101 is one of each.
    int coming = 0; // pictures said to be coming: 1 each that may come, 100 each that is there
    ManualFrameClock clock;
    // Members are destroyed in reverse order, so the pool outlives the context that refers to it
    // and the items using that context.
    std::unique_ptr<QThreadPool> looks = WorkerPool::makeLooks(); // before the context and the items
    std::unique_ptr<SheetContext> context;
    std::unique_ptr<SheetScene> scene;
    std::unique_ptr<QGraphicsView> view;
    std::unique_ptr<DropTarget> target;

    // Nothing is called back from here: the cut-out only stores the picture and its callback,
    // which lets a test look at the state between the drop and the result.
    void addImportParts(PictureImport::Parts &parts) override
    {
        parts.cutOut = [this](const QImage &picture, QObject *, std::function<void(const CutoutMaker::Outcome &)> done) {
            cuts.push_back({picture, std::move(done)});
        };
        parts.pictureComing = [this](PictureImport::Coming c) { coming += c == PictureImport::Coming::soon ? 1 : 100; };
    }

    // The order follows the references: the context needs the opened store, the scene needs the
    // context, and the target needs both the view and the context. The size is set last because it
    // reaches into view and scene.
    void SetUp() override
    {
        StoreFixture::SetUp();
        Journal::setClock(stillClock); // every timed step takes 0.00 s
        WishList list = sampleList();
        // With the sample's gifts gone, an imported one is simply items[0], and an empty list
        // means that nothing landed.
        list.items.clear();
        open(list);
        context = std::make_unique<SheetContext>(SheetContext{
            .store = *store,
            .sheet = store->sheet(),
            .images = images,
            .scheduler = *scheduler,
            .clock = clock,
            .looks = *looks,
            .play = [this](SheetSound sound) { played.push_back(sound); },
            .journal = [this](const QString &line) { lines << line; },
            .pictures = pictures.get(),
        });
        scene = std::make_unique<SheetScene>(*context);
        view = std::make_unique<QGraphicsView>(scene.get());
        // No frame, no scroll bars and the scene pinned to the top left: with the scene rectangle
        // from setSize, a viewport point and its scene point have the same coordinates.
        view->setFrameShape(QFrame::NoFrame);
        view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        target = std::make_unique<DropTarget>(*view, *context);
        setSize(QSize(656, 920));
        view->show();
    }

    // The target goes before the view it sits on, and the view before its scene. The journal's
    // clock is set through a static call and would outlast this test, so it is put back.
    void TearDown() override
    {
        target.reset();
        view.reset();
        scene.reset();
        Journal::setClock(nullptr);
        StoreFixture::TearDown();
    }

    // View, scene content and scene rectangle get one size, starting at (0, 0), so that nothing
    // scrolls or shifts. Changing only one of them would break the points the tests expect.
    void setSize(QSize size)
    {
        view->resize(size);
        scene->setContentSize(QSizeF(size));
        view->setSceneRect(QRectF(QPointF(0, 0), QSizeF(size)));
    }

    // Writes a real file, since the drag carries only its URL and the import has to read the
    // picture from disk. The format follows from the name's suffix.
    std::unique_ptr<QMimeData> picture(const QString &name)
    {
        QImage image(24, 16, QImage::Format_RGB32);
        image.fill(Qt::darkRed);
        const QString path = files.filePath(name);
        EXPECT_TRUE(image.save(path));
        auto mime = std::make_unique<QMimeData>();
        mime->setUrls({QUrl::fromLocalFile(path)});
        return mime;
    }

    static std::unique_ptr<QMimeData> text(const QString &words)
    {
        auto mime = std::make_unique<QMimeData>();
        mime->setText(words);
        return mime;
    }

    QWidget *viewport() const { return view->viewport(); }

    // True only if the event was accepted as a copy. The drag offers copy and move alike, so
    // accepting it as a move counts as a failure.
    bool enter(const QMimeData &mime, QPoint at = {300, 300})
    {
        QDragEnterEvent event(at, Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport(), &event);
        return event.isAccepted() && event.dropAction() == Qt::CopyAction;
    }

    bool move(const QMimeData &mime, QPoint at)
    {
        QDragMoveEvent event(at, Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
        event.ignore(); // an answer left out would stay refused
        QApplication::sendEvent(viewport(), &event);
        return event.isAccepted() && event.dropAction() == Qt::CopyAction;
    }

    void leave()
    {
        QDragLeaveEvent event;
        QApplication::sendEvent(viewport(), &event);
    }

    bool drop(const QMimeData &mime, QPointF at)
    {
        QDropEvent event(at, Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport(), &event);
        return event.isAccepted() && event.dropAction() == Qt::CopyAction;
    }

    // An empty string stands for no bubble, so tests can compare texts without a null check.
    QString toastBubble() const
    {
        const StatusBubbleItem *bubble = scene->bubbles()->toastBubble();
        return bubble ? bubble->text() : QString();
    }

    int rustles() const { return int(std::count(played.begin(), played.end(), SheetSound::rustle)); }
};

} // namespace

// Follows one drag from entry to landed gift. The highlight lasts from entry to drop, and the two
// moves add no journal line, no rustle and no further notice of a coming picture.
TEST_F(DropTargetTest, AnAcceptedPictureDropIsJournaledAndImportedAtItsSheetPoint)
{
    const auto mime = picture(QStringLiteral("train.png"));
    EXPECT_FALSE(store->isDropTargeted());
    EXPECT_TRUE(enter(*mime));
    EXPECT_TRUE(store->isDropTargeted());
    EXPECT_EQ(coming, 1); // the cut-out gets ready while the picture is dragged over
    EXPECT_TRUE(move(*mime, {320, 420}));
    EXPECT_TRUE(move(*mime, {328, 446}));
    EXPECT_TRUE(store->isDropTargeted());
    EXPECT_EQ(coming, 1);
    EXPECT_TRUE(drop(*mime, QPointF(328, 446)));
    EXPECT_FALSE(store->isDropTargeted());
    EXPECT_EQ(rustles(), 1);
    EXPECT_EQ(coming, 101); // and the picture is there as the import starts
    EXPECT_EQ(lines, (QStringList{
                         QStringLiteral("glisser : entre sur la feuille (text/uri-list)"),
                         QStringLiteral("glisser : lâché sur la feuille"),
                         QStringLiteral("glisser : lecture de ce qui est lâché (0.00 s)"),
                         QStringLiteral("glisser : accepté"),
                         QStringLiteral("glisser : terminé"),
                     }));

    // The picture is read at once and cut out later, then lands where it was dropped.
    advance(0);
    // Asserted rather than expected, because cuts[0] is read next.
    ASSERT_EQ(cuts.size(), 1u);
    EXPECT_EQ(cuts[0].picture.size(), QSize(24, 16));
    // The answer of a successful cut-out, given by hand: the aspect matches the image, 30 / 20 =
    // 1.5, and the polygon's corners are fractions of its width and height.
    CutoutMaker::Prepared prepared;
    prepared.fileName = QStringLiteral("cut.png");
    prepared.image = QImage(30, 20, QImage::Format_ARGB32_Premultiplied);
    prepared.image.fill(Qt::red);
    prepared.aspect = 1.5;
    prepared.polygon = {{0.1, 0.1}, {0.9, 0.1}, {0.5, 0.9}};
    cuts[0].done(prepared);
    ASSERT_EQ(store->list().items.size(), 1u);
    // In a 656 by 920 window the sheet lies at (28, 22) with scale 1, so the drop at (328, 446)
    // lands at (328 - 28, 446 - 22) = (300, 424).
    EXPECT_EQ(store->list().items[0].center, (Point{300, 424}));
}

// Entry and move are both refused, yet the refusal is journaled once: the move adds no line of its
// own.
TEST_F(DropTargetTest, PlainTextIsRefusedAndLeavesTheHighlightAlone)
{
    const auto mime = text(QStringLiteral("bonjour"));
    EXPECT_FALSE(enter(*mime));
    EXPECT_FALSE(move(*mime, {310, 310}));
    EXPECT_FALSE(store->isDropTargeted());
    EXPECT_EQ(rustles(), 0);
    EXPECT_EQ(coming, 0);
    EXPECT_EQ(lines, (QStringList{QStringLiteral("glisser : entre sur la feuille (text/plain)"),
                                  QStringLiteral("glisser : refusé")}));

}

// The entry is accepted on the offered type alone; the bytes are read at the drop, and only then
// turn out to be no picture. The answer changes from yes to no between the two, and no import is
// left counted as busy.
TEST_F(DropTargetTest, ADropWithNothingToCutIsAnsweredNoWithoutAToast)
{
    auto mime = std::make_unique<QMimeData>();
    mime->setData(QStringLiteral("image/png"), QByteArrayLiteral("pas une image"));
    EXPECT_TRUE(enter(*mime));
    EXPECT_FALSE(drop(*mime, QPointF(300, 300)));
    EXPECT_FALSE(store->isDropTargeted());
    EXPECT_EQ(lines, (QStringList{QStringLiteral("glisser : entre sur la feuille (image/png)"),
                                  QStringLiteral("glisser : lâché sur la feuille"),
                                  QStringLiteral("glisser : lecture de ce qui est lâché (0.00 s)"),
                                  QStringLiteral("glisser : rien à découper"), QStringLiteral("glisser : terminé")}));
    EXPECT_FALSE(store->toast().has_value());
    EXPECT_EQ(store->busyCount(), 0);
}

// The rustle goes with the highlight coming on, not with the number of events: ten moves and a
// repeated entry leave it at one, and only leaving and entering again makes it two.
TEST_F(DropTargetTest, RustlesOncePerEntryAndClearsTheHighlightOnLeaving)
{
    const auto mime = picture(QStringLiteral("poupée.png"));
    EXPECT_TRUE(enter(*mime));
    for (int x = 100; x < 600; x += 50)
        EXPECT_TRUE(move(*mime, {x, 400}));
    EXPECT_TRUE(enter(*mime)); // an entry while highlighted changes nothing
    EXPECT_EQ(rustles(), 1);
    leave();
    EXPECT_FALSE(store->isDropTargeted());
    EXPECT_TRUE(enter(*mime));
    EXPECT_TRUE(store->isDropTargeted());
    EXPECT_EQ(rustles(), 2);
    EXPECT_EQ(lines.count(QStringLiteral("glisser : ressort de la feuille")), 1);
    EXPECT_TRUE(cuts.empty());
}

// Converts viewport points to page points for windows bound by width, by height or by the smallest
// sheet size. Points off the paper still get a value, negative or beyond the page, rather than
// none.
TEST_F(DropTargetTest, SheetPointFollowsTheWindowSize)
{
    struct Case {
        QSize window;
        QPointF at;    // in the viewport
        QPointF sheet; // page points
    };
    // The page is 600 points wide, and an s above 1 in the notes is its width in pixels. At s =
    // 144 the scale is 144 / 600 = 0.24, and (100, 46) gives ((100 - 28) / 0.24, (46 - 22) / 0.24)
    // = (300, 100). At s = 120 the scale is 0.2 and the sheet starts at (100 - 120) / 2 = -10, so
    // x 20 gives 30 / 0.2 = 150.
    const Case cases[] = {
        {{656, 920}, {328, 446}, {300, 424}}, // s = 1, the sheet at (28, 22)
        {{656, 920}, {10, 100}, {-18, 78}},   // the margin left of the paper
        {{656, 920}, {650, 915}, {622, 893}}, // and below it, right of it
        {{200, 1000}, {100, 46}, {300, 100}}, // width-bound: s = 144
        {{100, 150}, {20, 42}, {150, 100}},   // too small: s = 120, wider than the window
        {{100, 150}, {0, 22}, {50, 0}},
        {{1000, 520}, {500, 22}, {300, 0}}, // height-bound: the sheet centred
    };
    for (const Case &c : cases) {
        setSize(c.window);
        const std::optional<QPointF> point = target->sheetPoint(c.at);
        ASSERT_TRUE(point.has_value());
        // Scales such as 0.24 have no exact binary form, hence the small tolerance. The window
        // size is printed because the loop would otherwise hide which case failed.
        EXPECT_NEAR(point->x(), c.sheet.x(), 1e-9) << c.window.width() << "×" << c.window.height();
        EXPECT_NEAR(point->y(), c.sheet.y(), 1e-9) << c.window.width() << "×" << c.window.height();
    }
}

// x 8 is left of the paper, which starts at 28, so the page point has x = -20. Being off the paper
// must not turn the drop down.
TEST_F(DropTargetTest, ADropOnTheMarginImportsToo)
{
    const auto mime = picture(QStringLiteral("robot.png"));
    EXPECT_TRUE(enter(*mime, {8, 500}));
    EXPECT_TRUE(drop(*mime, QPointF(8, 500)));
    EXPECT_TRUE(lines.contains(QStringLiteral("glisser : accepté")));
    advance(0);
    EXPECT_EQ(cuts.size(), 1u);
}

// Each of these files is accepted at the entry and at the drop. The failure comes out afterwards,
// as a bubble for the user and a journal line naming the file.
TEST_F(DropTargetTest, ADroppedFileThatIsNoReadablePictureSaysSoLikeAPaste)
{
    struct Case {
        const char *name;
        QByteArray bytes;
    };
    // 8200 by 8200 is 67 million pixels, about 269 MB at four bytes each, although the file itself
    // holds little more than compressed zeros.
    const Case cases[] = {
        {"vide.png", {}},
        {"géant.png", zeroPng(50000, 50000, 8)},  // a header promising 2.5 billion pixels
        {"bombe.png", zeroPng(8200, 8200, 1)},    // 8 kB that would unpack into a quarter gigabyte
        {"abîmée.jpg", QByteArray("\xff\xd8\xff\xe0 plus rien", 16)},
    };
    // Without this check, a wrong checksum or header in zeroPng would get the large pictures
    // refused for the wrong reason and the test would still pass.
    ASSERT_TRUE(PictureDecoder::decode(zeroPng(64, 48, 1))); // made the same way, smaller: a picture
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = files.filePath(QString::fromUtf8(c.name));
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(c.bytes);
        out.close();
        QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile(path)});
        // This is the fixture's journal, not lines; it is emptied so that the comparison below
        // sees this file's message alone.
        journal.clear();

        EXPECT_TRUE(enter(mime));
        EXPECT_TRUE(drop(mime, QPointF(328, 446)));
        advance(0);
        // Two times run side by side: advance moves scheduled work, in milliseconds, and
        // clock.advance moves the animations, in seconds. Both have to be moved before the bubble
        // is looked at.
        clock.advance(1);
        EXPECT_TRUE(cuts.empty());
        EXPECT_TRUE(store->list().items.empty());
        EXPECT_EQ(store->busyCount(), 0);
        EXPECT_EQ(toastBubble().toStdString(), "Oups ! Je n'ai pas trouvé d'image à découper ici.");
        EXPECT_EQ(QStringList(journal.begin(), journal.end()).join(QLatin1Char('\n')).toStdString(),
                  std::string("image illisible : ") + c.name);
        // The next case expects the same words, so this bubble has to be gone first, or that case
        // could pass on it.
        advance(4000); // the bubble goes
        clock.advance(1);
        EXPECT_TRUE(toastBubble().isEmpty());
    }
}
