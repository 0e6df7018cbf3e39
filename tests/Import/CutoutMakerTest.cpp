/*
 * Follows a picture through the cut-out maker: the size check, the redraw into a bounded sRGB
 * bitmap, the stored file, and the outline taken from the picture's own transparency, a learned
 * mask or a classical one, with a rough rectangle when none serves. The fixture supplies a fake
 * masker, a temporary folder and its own worker pool, and its prepare() waits for the asynchronous
 * answer. Most pictures are drawn with a subject at a known place, so the bounds can be computed;
 * two tests run the real maskers on photographs and measure them against outlines drawn by hand.
 * The last tests scan small byte grids directly.
 */
#include "Import/CutoutMaker.h"

#include "Platform/GrabCutMasker.h"
#include "Platform/LearnedMasker.h"
#include "Platform/SubjectMasker.h"
#include "Support/WorkerPool.h"
#include "TestSupport.h"

#include <QBuffer>
#include <QColorSpace>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QPolygonF>
#include <QRegularExpression>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QThread>
#include <QThreadPool>
#include <QUuid>
#include <algorithm>
#include <atomic>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>

using CutoutMaker::Failure;
using CutoutMaker::Outcome;
using CutoutMaker::Prepared;

namespace {

// Counts its calls and answers with a fixed mask, or none.
class FakeMasker final : public SubjectMasker {
public:
    // Empty by default, which means no subject: a test that sets nothing gets the rough rectangle.
    // This and the next field are plain values read on a worker, so they are set only while no
    // cut-out is running.
    std::optional<Mask> answer;
    bool throws = false;
    // Mutable because mask() is const, and atomic because a worker writes them while the test
    // reads them.
    mutable std::atomic<int> calls{0};
    mutable std::atomic<int> seenWidth{0};

    std::optional<Mask> mask(const QImage &picture) const override
    {
        ++calls;
        seenWidth = picture.width();
        if (throws)
            throw std::runtime_error("masker");
        return answer;
    }
};

// A mask of w × h with the rectangle [x0, x1) × [y0, y1) inside.
SubjectMasker::Mask rectangleMask(int w, int h, int x0, int y0, int x1, int y1)
{
    // Rows follow each other without padding. Inside cells hold 7 and not 255, so the tests also
    // require that a small value counts as subject.
    SubjectMasker::Mask m{w, h, std::vector<std::uint8_t>(static_cast<size_t>(w * h), 0)};
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            m.bytes[static_cast<size_t>(y * w + x)] = 7;
    return m;
}

QImage opaquePicture(int w, int h)
{
    // RGB32 carries no transparency, so the outline cannot come from the picture itself and a
    // masker has to be asked.
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(QColor(240, 238, 230));
    QPainter p(&image);
    p.fillRect(QRectF(w * 0.3, h * 0.3, w * 0.4, h * 0.4), QColor(200, 30, 40));
    return image;
}

// Transparent around an opaque rectangle covering [0.3, 0.7] of each side.
QImage cutPicture(int w, int h, int subjectAlpha = 255)
{
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    // Source mode writes the given alpha as it is instead of blending it, which the cases around
    // alpha 40 depend on.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.fillRect(QRectF(w * 0.3, h * 0.3, w * 0.4, h * 0.4), QColor(30, 120, 200, subjectAlpha));
    return image;
}

class CutoutMakerTest : public ::testing::Test {
protected:
    QTemporaryDir folder;
    std::shared_ptr<FakeMasker> masker = std::make_shared<FakeMasker>();
    std::atomic<int> saves{0};
    std::atomic<bool> savedOffTheGuiThread{false};
    std::unique_ptr<QThreadPool> workers = WorkerPool::makeWorkers(); // ends first, its work with it

    CutoutMaker::Tools tools()
    {
        CutoutMaker::Tools t;
        t.masker = masker;
        t.workers = workers.get();
        // Runs on a worker and uses the fixture's members through this, which is why the pool has
        // to end before they do. What it throws comes back to the caller as a write error.
        t.saveImage = [this](const QByteArray &data, const QString &extension) {
            // Counted before the file is opened, so this is the number of attempts and not of
            // files written.
            ++saves;
            savedOffTheGuiThread = QThread::currentThread() != qApp->thread();
            const QString name =
                QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() + "." + extension;
            QFile file(folder.filePath(name));
            if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size())
                throw std::runtime_error("write failed");
            return name;
        };
        return t;
    }

    Outcome prepare(const QImage &picture, CutoutMaker::Tools t)
    {
        // Declared in the function so that it dies on return: after a timeout, a late answer has
        // no context left and cannot write into the locals that the callback refers to.
        QObject context;
        std::optional<Outcome> outcome;
        bool onGuiThread = false;
        CutoutMaker::prepare(picture, std::move(t), &context, [&](const Outcome &o) {
            onGuiThread = QThread::currentThread() == qApp->thread();
            outcome = o;
        });
        // The answer has to come through the event loop, never from inside the call, so it cannot
        // be there yet.
        EXPECT_FALSE(outcome) << "delivered before the event loop ran";
        EXPECT_TRUE(TestSupport::waitUntil([&] { return outcome.has_value(); }, 20000));
        EXPECT_TRUE(onGuiThread);
        // After a timeout the test goes on with a failure of its own making instead of reading an
        // empty optional.
        return outcome.value_or(Failure{Failure::Kind::unreadable, "no outcome", 0});
    }

    Outcome prepare(const QImage &picture) { return prepare(picture, tools()); }

    Prepared prepared(const QImage &picture)
    {
        Outcome outcome = prepare(picture);
        if (auto *failure = std::get_if<Failure>(&outcome)) {
            // The ASSERT macros need a function that returns nothing, so the failure is recorded
            // and an empty result handed back.
            ADD_FAILURE() << "failed: " << static_cast<int>(failure->kind);
            return {};
        }
        return std::get<Prepared>(std::move(outcome));
    }

    QStringList files() const { return QDir(folder.path()).entryList(QDir::Files); }
};

ScissorPath::Rect boundsOf(const Prepared &p)
{
    return ScissorPath::bounds(p.polygon);
}

bool isRoughRectangle(const Prepared &p)
{
    // Judged by the bounds alone: they have to come within 3 % of all four edges. A cut around a
    // subject that fills the frame would pass as the rough rectangle too.
    const ScissorPath::Rect b = boundsOf(p);
    return b.x < 0.03 && b.y < 0.03 && b.x + b.width > 0.97 && b.y + b.height > 0.97;
}

// Share of a photograph's subject, outlined by hand to its real edges in the subjects.json beside it
// (points in percent), that the cut polygon keeps; drawn at 600 pixels at most.
double keptOfOutline(const QString &photo, const Prepared &p)
{
    const QString name = QFileInfo(photo).completeBaseName();
    QFile file(QFileInfo(photo).dir().filePath(QStringLiteral("subjects.json")));
    // Without the outlines the share is 0, so a comparison with 0.98 fails instead of passing
    // unnoticed.
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    // Both shapes are drawn at one common size, such as 600 × 400 for a photograph of 3000 × 2000,
    // so their pixels can be compared one by one.
    const QSize size = p.image.size().scaled(600, 600, Qt::KeepAspectRatio);
    auto drawn = [&](const QPolygonF &shape) {
        QImage image(size, QImage::Format_Grayscale8);
        image.fill(0);
        QPainter painter(&image);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::white);
        painter.drawPolygon(shape);
        return image;
    };
    QPolygonF outline, cut;
    // Outline points are percentages and the cut's points are fractions of 1; both are turned into
    // pixels of the common size.
    for (const QJsonValue &point : QJsonDocument::fromJson(file.readAll()).object().value(name).toArray())
        outline << QPointF(point[0].toDouble() * size.width() / 100, point[1].toDouble() * size.height() / 100);
    for (const ScissorPath::Point &point : p.polygon)
        cut << QPointF(point.x * size.width(), point.y * size.height());
    // Only the subject's pixels are counted. The result says how much of it survives and nothing
    // about the background kept with it, so a cut as large as the picture scores 1.
    const QImage subject = drawn(outline), kept = drawn(cut);
    qint64 inside = 0, all = 0;
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            const bool in = subject.constScanLine(y)[x] >= 128;
            all += in;
            inside += in && kept.constScanLine(y)[x] >= 128;
        }
    }
    // A photograph with no entry has an empty outline; 0 is returned instead of dividing by zero.
    return all ? static_cast<double>(inside) / static_cast<double>(all) : 0;
}

} // namespace

TEST_F(CutoutMakerTest, SizesAndRounding)
{
    struct Case {
        int w, h;
        int storedW, storedH;
    };
    // The longer side is brought down to 1400 and a smaller picture is never enlarged. For 5000 ×
    // 20 the factor is 0.28, so the height would be 5.6 and is raised to 8.
    const Case cases[] = {
        {8, 8, 8, 8},
        {3000, 1500, 1400, 700},
        {2800, 1001, 1400, 501}, // 500.5 rounds away from zero
        {1001, 2800, 501, 1400},
        {5000, 20, 1400, 8}, // raised to 8
        {1400, 900, 1400, 900},
    };
    for (const Case &c : cases) {
        const Prepared p = prepared(opaquePicture(c.w, c.h));
        EXPECT_EQ(p.image.size(), QSize(c.storedW, c.storedH)) << c.w << "×" << c.h;
        // The aspect comes from the stored size and not from the original: 1400 / 501 for a
        // picture of 2800 × 1001.
        EXPECT_EQ(p.aspect, static_cast<double>(c.storedW) / c.storedH);
        EXPECT_EQ(p.image.format(), QImage::Format_RGBA8888_Premultiplied);
        EXPECT_TRUE(p.fileName.endsWith(".jpg"));
        EXPECT_EQ(QImageReader(folder.filePath(p.fileName)).size(), QSize(c.storedW, c.storedH));
        for (const auto &pt : p.polygon) {
            EXPECT_TRUE(pt.x >= 0 && pt.x <= 1 && pt.y >= 0 && pt.y <= 1);
        }
    }
    EXPECT_TRUE(savedOffTheGuiThread);
}

TEST_F(CutoutMakerTest, FailuresWriteNothing)
{
    struct Case {
        QImage picture;
        Failure::Kind kind;
    };
    // One side below 8 is enough to refuse the picture, whichever side it is; the test above shows
    // that 8 × 8 passes.
    const Case cases[] = {
        {QImage(), Failure::Kind::unreadable},
        {opaquePicture(7, 100), Failure::Kind::tooSmall},
        {opaquePicture(100, 7), Failure::Kind::tooSmall},
        {opaquePicture(5, 5), Failure::Kind::tooSmall},
    };
    for (const Case &c : cases) {
        const Outcome outcome = prepare(c.picture);
        ASSERT_TRUE(std::holds_alternative<Failure>(outcome));
        EXPECT_EQ(std::get<Failure>(outcome), (Failure{c.kind, {}, 0}));
    }
    // The counters run over all four cases: a refusal comes before the masker is asked and before
    // anything is written.
    EXPECT_EQ(masker->calls, 0);
    EXPECT_EQ(saves, 0);
    EXPECT_TRUE(files().isEmpty());
}

TEST_F(CutoutMakerTest, WriteErrorPassesThrough)
{
    CutoutMaker::Tools t = tools();
    // Stands for a disk error. The text of the exception has to arrive unchanged in the failure.
    t.saveImage = [](const QByteArray &, const QString &) -> QString {
        throw std::runtime_error("Disque plein");
    };
    EXPECT_EQ(prepare(opaquePicture(64, 48), t), Outcome(Failure{Failure::Kind::writeError, "Disque plein", 0}));
    EXPECT_TRUE(files().isEmpty());
}

TEST_F(CutoutMakerTest, TransparencyDecidesTheFileAndTheOutline)
{
    // An otherwise opaque picture with one pixel of the given alpha, to find the exact value at
    // which the file type changes.
    auto withPixel = [](int alpha) {
        QImage image = opaquePicture(100, 80).convertToFormat(QImage::Format_ARGB32);
        image.setPixel(10, 10, qRgba(200, 30, 40, alpha));
        return image;
    };
    // The top rows transparent: 500 of 10000 pixels is not more than 5 %, 600 is.
    auto withTransparentRows = [](int rows) {
        QImage image(100, 100, QImage::Format_ARGB32);
        image.fill(QColor(200, 30, 40));
        for (int y = 0; y < rows; ++y)
            for (int x = 0; x < 100; ++x)
                image.setPixel(x, y, qRgba(0, 0, 0, 0));
        return image;
    };
    QImage fullyTransparent(120, 90, QImage::Format_ARGB32);
    fullyTransparent.fill(Qt::transparent);
    // Opaque 6 × 6 in 300 × 300: inside cells at most 0.5 % of the grid.
    QImage speck(300, 300, QImage::Format_ARGB32);
    speck.fill(Qt::transparent);
    // The temporary painter ends with this statement, so the image is no longer being painted when
    // it is copied into the table.
    QPainter(&speck).fillRect(100, 100, 6, 6, Qt::red);

    struct Case {
        const char *name;
        QImage picture;
        const char *extension;
        int maskerCalls;
    };
    // Two separate decisions. One pixel below alpha 250 is enough for a PNG. Skipping the masker
    // takes more: over 5 % of the pixels transparent, and a large enough subject with alpha above
    // 40. So a single pixel at 249 gives a PNG whose outline still comes from the masker.
    const Case cases[] = {
        {"opaque", opaquePicture(100, 80), ".jpg", 1},
        {"one pixel at 249", withPixel(249), ".png", 1},
        {"one pixel at 250", withPixel(250), ".jpg", 1},
        {"exactly 5 % transparent", withTransparentRows(5), ".png", 1},
        {"6 % transparent", withTransparentRows(6), ".png", 0},
        {"cut picture", cutPicture(400, 300), ".png", 0},
        {"subject at alpha 41", cutPicture(400, 300, 41), ".png", 0},
        {"subject at alpha 40", cutPicture(400, 300, 40), ".png", 1},
        {"fully transparent", fullyTransparent, ".png", 1},
        {"speck", speck, ".png", 1},
    };
    for (const Case &c : cases) {
        // Reset for each case, since the fixture's masker serves the whole table.
        masker->calls = 0;
        const Prepared p = prepared(c.picture);
        EXPECT_TRUE(p.fileName.endsWith(c.extension)) << c.name << ": " << p.fileName.toStdString();
        EXPECT_EQ(masker->calls, c.maskerCalls) << c.name;
    }
}

TEST_F(CutoutMakerTest, CutAroundTheAlphaSubject)
{
    const Prepared p = prepared(cutPicture(400, 300));
    // Subject [0.3, 0.7]; margin 3.5 to 5.5 % of the longer side (14 to 22 px), give or take the jitter.
    const ScissorPath::Rect b = boundsOf(p);
    // The margin of 14 to 22 pixels is 0.035 to 0.055 of the width of 400; the limits of 0.03 and
    // 0.07 leave room for the jitter.
    EXPECT_GE(b.x, 0.3 - 0.07);
    EXPECT_LE(b.x, 0.3 - 0.03);
    EXPECT_GE(b.x + b.width, 0.7 + 0.03);
    EXPECT_LE(b.x + b.width, 0.7 + 0.07);
    // The same pixels weigh more against the height of 300: 0.047 to 0.073, hence the wider limit
    // of 0.1.
    EXPECT_GE(b.y, 0.3 - 0.1);
    EXPECT_LE(b.y + b.height, 0.7 + 0.1);
}

TEST_F(CutoutMakerTest, MaskerPathOrRoughRectangle)
{
    // The mask has its own resolution: 50 × 40 with the subject over [0.3, 0.7] × [0.25, 0.75].
    masker->answer = rectangleMask(50, 40, 15, 10, 35, 30);
    // In the mask, columns 15 to 35 of 50 and rows 10 to 30 of 40 are the subject. The outline is
    // in fractions, so it fits the picture although the mask is far smaller.
    const Prepared around = prepared(opaquePicture(3000, 2400));
    EXPECT_EQ(masker->seenWidth, 1400); // the redrawn bitmap, not the original
    const ScissorPath::Rect b = boundsOf(around);
    EXPECT_GE(b.x, 0.3 - 0.07);
    EXPECT_LE(b.x, 0.3 - 0.03);
    EXPECT_GE(b.x + b.width, 0.7 + 0.03);
    EXPECT_LE(b.x + b.width, 0.7 + 0.07);
    EXPECT_GE(b.y, 0.25 - 0.1);
    EXPECT_LE(b.y + b.height, 0.75 + 0.1);
    EXPECT_FALSE(isRoughRectangle(around));

    struct Case {
        const char *name;
        std::optional<SubjectMasker::Mask> answer;
        bool throws;
    };
    // Still claims 50 × 40, or 2000 cells, but holds 100 bytes: such a mask has to be refused and
    // not read past its end.
    SubjectMasker::Mask shortBytes = rectangleMask(50, 40, 15, 10, 35, 30);
    shortBytes.bytes.resize(100);
    // Every case has to end in the rough rectangle and never in a failure. The small subject is 10
    // × 10 cells of 20000, exactly 0.5 %, and a subject has to cover more than that.
    const Case cases[] = {
        {"no subject", std::nullopt, false},
        {"masker throws", rectangleMask(50, 40, 15, 10, 35, 30), true},
        {"bytes missing", shortBytes, false},
        {"subject of 0.5 %", rectangleMask(200, 100, 50, 50, 60, 60), false},
        {"subject fills the picture", rectangleMask(50, 40, 0, 0, 50, 40), false},
    };
    for (const Case &c : cases) {
        masker->answer = c.answer;
        masker->throws = c.throws;
        EXPECT_TRUE(isRoughRectangle(prepared(opaquePicture(300, 200)))) << c.name;
    }

    CutoutMaker::Tools withoutMasker = tools();
    // Having no masker at all is allowed and is treated like one that finds nothing.
    withoutMasker.masker = nullptr;
    const Outcome outcome = prepare(opaquePicture(300, 200), withoutMasker);
    ASSERT_TRUE(std::holds_alternative<Prepared>(outcome));
    EXPECT_TRUE(isRoughRectangle(std::get<Prepared>(outcome)));
}

TEST_F(CutoutMakerTest, LearnedMaskFirstClassicalCutWhereItIsRefused)
{
    // The learned subject on the left, the classical one on the right; a picture with its own
    // transparency asks neither.
    const auto learned = std::make_shared<FakeMasker>();
    // Columns 5 to 20 of 50 have their middle at 0.25, and columns 30 to 45 of the classical mask
    // at 0.75. The middle of the cut therefore tells which mask was used.
    SubjectMasker::Mask left = rectangleMask(50, 40, 5, 10, 20, 30);
    SubjectMasker::Mask unsure = left;
    // The same shape with less certainty, so that only the certainty can explain why the classical
    // cut takes over.
    unsure.certainty = 0.5;
    masker->answer = rectangleMask(50, 40, 30, 10, 45, 30);
    struct Case {
        const char *name;
        std::optional<SubjectMasker::Mask> answer;
        bool throws;
        QImage picture;
        const char *cut; // "left", "right" or "alpha"
        int classicalCalls;
    };
    const Case cases[] = {
        {"learned subject", left, false, opaquePicture(300, 200), "left", 0},
        {"learned mask unsure", unsure, false, opaquePicture(300, 200), "right", 1},
        {"no learned subject", std::nullopt, false, opaquePicture(300, 200), "right", 1},
        {"learned masker throws", left, true, opaquePicture(300, 200), "right", 1},
        {"own transparency", left, false, cutPicture(400, 300), "alpha", 0},
    };
    for (const Case &c : cases) {
        learned->answer = c.answer;
        learned->throws = c.throws;
        learned->calls = 0;
        masker->calls = 0;
        CutoutMaker::Tools t = tools();
        t.learned = learned;
        const Outcome outcome = prepare(c.picture, t);
        ASSERT_TRUE(std::holds_alternative<Prepared>(outcome)) << c.name;
        const ScissorPath::Rect b = boundsOf(std::get<Prepared>(outcome));
        const double middle = b.x + b.width / 2;
        // The three possible middles lie 0.25 apart, so a tolerance of 0.08 cannot mistake one for
        // another.
        const double expected = QLatin1String(c.cut) == QLatin1String("left")    ? 0.25
                                : QLatin1String(c.cut) == QLatin1String("right") ? 0.75
                                                                                 : 0.5;
        EXPECT_NEAR(middle, expected, 0.08) << c.name;
        // The learned masker is asked once for each opaque picture, even where its answer is then
        // refused. The picture's own transparency settles the matter before either masker is
        // asked.
        EXPECT_EQ(learned->calls, QLatin1String(c.cut) == QLatin1String("alpha") ? 0 : 1) << c.name;
        EXPECT_EQ(masker->calls, c.classicalCalls) << c.name;
    }
}

TEST_F(CutoutMakerTest, LearnedMaskLiftsWhatTheClassicalCutCannotAndNeverAChip)
{
    // With the application's masks: the crocodile and the robin, left in their rectangle by the
    // classical cut alone, are lifted whole; of a circuit board filling the frame, where the network
    // marks a few chips and is unsure of them, the rough rectangle, never one chip. The same board on a
    // white ground with a thin margin, where the network is sure of its chips, and a T-shirt on grey,
    // where it answers for the print, are cut around whole.
#ifdef __SANITIZE_THREAD__
    GTEST_SKIP() << "the cut-out's quality, not its threads";
#endif
    ASSERT_TRUE(QFile::exists(QStringLiteral(HOLLYQUILL_MODEL_FILE))) << "run scripts/install-deps";
    // Declared before the masker that is given its raw pointer, so it is destroyed after it.
    const std::unique_ptr<QThreadPool> maskThreads = WorkerPool::makeMaskThreads();
    const auto learned = std::make_shared<LearnedMasker>(
        LearnedMasker::Parts{QStringLiteral(HOLLYQUILL_MODEL_FILE), maskThreads.get(), {}});
    // The first two kinds fix the shape of the cut. The third leaves it open and asks only that
    // the subject be kept.
    enum class Cut { around, rectangle, whole }; // whole: around it or the rectangle, the subject kept
    struct Case {
        QString file;
        Cut cut;
    };
    const Case cases[] = {
        {QStringLiteral(HOLLYQUILL_PHOTOS "/crocodile.jpg"), Cut::around},
        {QStringLiteral(HOLLYQUILL_PHOTOS "/robin.jpg"), Cut::around},
        {TestSupport::dataPath(QStringLiteral("photos/board.jpg")), Cut::rectangle},
        {QStringLiteral(HOLLYQUILL_PHOTOS "/things/board-white.jpg"), Cut::whole},
        {QStringLiteral(HOLLYQUILL_PHOTOS "/things/tshirt.jpg"), Cut::around},
    };
    for (const Case &c : cases) {
        const QImage photo(c.file);
        ASSERT_FALSE(photo.isNull()) << c.file.toStdString();
        CutoutMaker::Tools t = tools();
        t.learned = learned;
        t.masker = std::make_shared<GrabCutMasker>();
        const Outcome outcome = prepare(photo, t);
        ASSERT_TRUE(std::holds_alternative<Prepared>(outcome)) << c.file.toStdString();
        const Prepared &p = std::get<Prepared>(outcome);
        // A case of the third kind skips this check, since either shape is right for it.
        if (c.cut != Cut::whole) {
            EXPECT_EQ(isRoughRectangle(p), c.cut == Cut::rectangle) << c.file.toStdString();
        }
        // The rough rectangle is not measured: it reaches almost to the edges, and the shape check
        // above is enough.
        if (c.cut != Cut::rectangle) {
            EXPECT_GE(keptOfOutline(c.file, p), 0.98) << c.file.toStdString();
        }
    }
}

TEST_F(CutoutMakerTest, StoredBytesAreTheRedrawnBitmap)
{
    const Prepared jpg = prepared(opaquePicture(300, 200));
    QFile jpgFile(folder.filePath(jpg.fileName));
    ASSERT_TRUE(jpgFile.open(QIODevice::ReadOnly));
    // JPEG loses detail, so the decoded pixels cannot be compared with the bitmap. The bitmap is
    // encoded again in the same way, at quality 90 from RGB888, and the bytes have to match; a
    // change to the encoding settings has to be made here too.
    QByteArray expected;
    QBuffer buffer(&expected);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(90);
    ASSERT_TRUE(writer.write(jpg.image.convertToFormat(QImage::Format_RGB888)));
    EXPECT_EQ(jpgFile.readAll(), expected);

    const Prepared png = prepared(cutPicture(300, 200));
    QImageReader reader(folder.filePath(png.fileName));
    EXPECT_EQ(reader.format(), "png");
    // PNG loses nothing, so here the decoded pixels themselves are compared.
    EXPECT_EQ(reader.read().convertToFormat(QImage::Format_RGBA8888_Premultiplied), png.image);
}

TEST_F(CutoutMakerTest, RedrawnInSrgb)
{
    QImage p3(40, 30, QImage::Format_RGB32);
    p3.fill(QColor(200, 120, 60));
    p3.setColorSpace(QColorSpace::DisplayP3);
    const QRgb expected = p3.convertedToColorSpace(QColorSpace::SRgb).pixel(0, 0);
    // Makes sure that the conversion really changes this colour; otherwise a maker that ignored
    // colour spaces would pass as well.
    ASSERT_NE(expected, qRgb(200, 120, 60));

    const Prepared p = prepared(p3);
    EXPECT_EQ(p.image.colorSpace(), QColorSpace(QColorSpace::SRgb));
    // The picture is one flat colour and small enough not to be resized, so the value can be
    // compared exactly.
    EXPECT_EQ(p.image.pixel(20, 15), expected);
}

TEST_F(CutoutMakerTest, EachCallANewFileAndPolygon)
{
    const QImage picture = opaquePicture(300, 200);
    const Prepared a = prepared(picture);
    const Prepared b = prepared(picture);
    // The names differ because the fixture's saveImage makes a new identifier each time. The
    // polygons differ because no seed is given.
    EXPECT_NE(a.fileName, b.fileName);
    EXPECT_NE(a.polygon, b.polygon);
    EXPECT_EQ(files().size(), 2);
    const QRegularExpression name("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\.jpg$");
    // This is the form built by the fixture's saveImage, so a match shows that the returned name
    // is passed on unchanged.
    EXPECT_TRUE(name.match(a.fileName).hasMatch());
}

TEST_F(CutoutMakerTest, AGivenSeedGivesTheSamePolygon)
{
    // Around the masker's subject and the rough rectangle alike.
    const QImage picture = opaquePicture(300, 200);
    for (const bool withSubject : {true, false}) {
        // Columns 9 to 21 of 30 and rows 6 to 14 of 20 cover [0.3, 0.7] both ways, the same
        // rectangle as in the picture.
        masker->answer = withSubject ? std::optional(rectangleMask(30, 20, 9, 6, 21, 14)) : std::nullopt;
        auto cut = [&](std::uint64_t seed) {
            CutoutMaker::Tools t = tools();
            // The seed is captured by value, since the function is stored in the tools and called
            // later.
            t.seed = [seed] { return seed; };
            const Outcome outcome = prepare(picture, t);
            return std::holds_alternative<Prepared>(outcome) ? std::get<Prepared>(outcome) : Prepared{};
        };
        const Prepared first = cut(7);
        // Confirms that each pass takes the branch it is meant for before the polygons are
        // compared.
        EXPECT_NE(isRoughRectangle(first), withSubject);
        EXPECT_EQ(cut(7).polygon, first.polygon) << withSubject;
        EXPECT_NE(cut(8).polygon, first.polygon) << withSubject;
    }
}

TEST_F(CutoutMakerTest, NothingDeliveredOnceTheContextIsGone)
{
    bool delivered = false;
    auto *context = new QObject;
    CutoutMaker::prepare(opaquePicture(300, 200), tools(), context,
                         [&](const Outcome &) { delivered = true; });
    // Deleted before the event loop has run, so the answer cannot have been delivered yet.
    delete context;
    ASSERT_TRUE(TestSupport::waitUntil([&] { return saves == 1; }));
    // The save is counted while the work is still going on. Waiting for the pool makes sure that
    // the task has ended and has had its chance to send an answer.
    workers->waitForDone();
    QCoreApplication::processEvents();
    // The second pass runs whatever the first one may have queued.
    QCoreApplication::processEvents();
    EXPECT_FALSE(delivered);
    EXPECT_EQ(files().size(), 1); // the cut-out itself still completes
}

// Qt's raster painting splits large blends over its global pool and the GUI thread waits for the
// parts: cut-outs under way must leave that pool free, however many there are.
TEST_F(CutoutMakerTest, CutoutsLeaveQtsPaintingPoolFree)
{
    // Starts with no permits, so each cut-out stops inside its save and keeps its worker busy.
    QSemaphore held;
    CutoutMaker::Tools t = tools();
    t.saveImage = [&held, this](const QByteArray &, const QString &) {
        ++saves;
        held.acquire();
        return QStringLiteral("held.jpg");
    };
    // More cut-outs than the global pool has threads by default: if they ran there, they would
    // fill it and the small task below could not start.
    const int count = QThread::idealThreadCount() + 2;
    QObject context;
    int delivered = 0;
    for (int i = 0; i < count; ++i)
        CutoutMaker::prepare(opaquePicture(300, 200), t, &context, [&](const Outcome &) { ++delivered; });
    ASSERT_TRUE(TestSupport::waitUntil([&] { return saves > 0; }));

    // The flag lives outside the stack and the task captures nothing: Qt's pool hands tasks over under
    // locks ThreadSanitizer does not see.
    static std::atomic<bool> painted;
    // A static keeps its value when the test is repeated in one process, so it is cleared each
    // time.
    painted = false;
    QThreadPool::globalInstance()->start([] { painted = true; }, 1); // as Qt's blends ask
    // An EXPECT and not an ASSERT: even on failure the test has to go on to release the workers,
    // which would otherwise wait for ever.
    EXPECT_TRUE(TestSupport::waitUntil([] { return painted.load(); }));

    // One permit for each cut-out, as each save takes one.
    held.release(count);
    EXPECT_TRUE(TestSupport::waitUntil([&] { return delivered == count; }, 20000));
}

TEST_F(CutoutMakerTest, NoPhotographLosesPartOfItsSubject)
{
    // Every photograph of the benchmark's set, at its own size (pasted from a web page) and taken at
    // 3000 × 2000 (a camera's), cut out by the real masker: the cut goes around the whole subject
    // outlined by hand to its real edges, or keeps the rough rectangle. The rocket at its own size lost
    // its nose to a cut across it. Two scissors' seeds, one for each size.
#ifdef __SANITIZE_THREAD__
    GTEST_SKIP() << "the cut-out's quality, not its threads: forty masks take half a minute instrumented";
#endif
    const QStringList names = QDir(QStringLiteral(HOLLYQUILL_PHOTOS))
                                  .entryList({QStringLiteral("*.jpg"), QStringLiteral("*.png")}, QDir::Files);
    // An empty or incomplete folder would make the loops below pass without testing much, so the
    // count is fixed.
    ASSERT_EQ(names.size(), 20);
    struct Run {
        QString name;
        bool enlarged;
        std::uint64_t seed;
        std::optional<Outcome> outcome = {};
    };
    std::vector<Run> runs;
    for (const QString &name : names)
        for (const bool enlarged : {false, true})
            runs.push_back({name, enlarged, enlarged ? std::uint64_t{7} : std::uint64_t{0x5c155025}});
    QObject context;
    // The list is complete before this loop starts. Each callback keeps a reference to its run,
    // and adding another would move them.
    for (Run &run : runs) {
        QImage photo(QStringLiteral(HOLLYQUILL_PHOTOS "/") + run.name);
        // Fitted inside 3000 × 2000 with its proportions kept, so only one side need reach its
        // limit.
        if (run.enlarged)
            photo = photo.scaled(3000, 2000, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        CutoutMaker::Tools t = tools();
        t.masker = std::make_shared<GrabCutMasker>();
        t.seed = [seed = run.seed] { return seed; };
        CutoutMaker::prepare(photo, t, &context, [&run](const Outcome &o) { run.outcome = o; });
    }
    // All forty cut-outs are queued at once and share the workers, so there is one long wait for
    // the whole set.
    ASSERT_TRUE(TestSupport::waitUntil(
        [&] { return std::all_of(runs.begin(), runs.end(), [](const Run &r) { return r.outcome.has_value(); }); },
        120000));
    for (const Run &run : runs) {
        // Names the photograph, the size and the seed, which is what it takes to repeat a failing
        // cut.
        const std::string what = run.name.toStdString() + (run.enlarged ? " enlarged" : " at its own size") +
                                 ", seed " + std::to_string(run.seed);
        const auto *p = std::get_if<Prepared>(&*run.outcome);
        ASSERT_TRUE(p) << what;
        // The rough rectangle is accepted without measuring, since falling back is allowed; only a
        // closer cut has to prove that it keeps 98 % of the subject.
        if (!isRoughRectangle(*p)) {
            EXPECT_GE(keptOfOutline(QStringLiteral(HOLLYQUILL_PHOTOS "/") + run.name, *p), 0.98) << what;
        }
    }
}

TEST(CutoutOutline, RowSpans)
{
    // 4 × 3 grid, step 1: rows 0 and 1 have inside cells.
    const std::uint8_t grid[] = {
        0, 9, 9, 0, //
        0, 0, 9, 9, //
        0, 0, 0, 0, //
    };
    // After the bytes come the width, the height, the bytes per row, the bytes per pixel and the
    // threshold.
    const auto points = CutoutMaker::outline(grid, 4, 3, 4, 1, 0);
    ASSERT_TRUE(points);
    // Each row with inside cells gives four points: both ends of its span at the row's top, then
    // at its bottom. Row 0 has cells 1 and 2 of 4, so x runs from 0.25 to 0.75 and y from 0 to
    // 1/3. The empty row gives none.
    const ScissorPath::Polygon expected = {
        {0.25, 0},      {0.75, 0},    {0.25, 1 / 3.0}, {0.75, 1 / 3.0}, //
        {0.5, 1 / 3.0}, {1, 1 / 3.0}, {0.5, 2 / 3.0},  {1, 2 / 3.0},    //
    };
    EXPECT_EQ(*points, expected);

    // Threshold: cells must be above it.
    EXPECT_FALSE(CutoutMaker::outline(grid, 4, 3, 4, 1, 9));
}

TEST(CutoutOutline, StepAndSmallSubjects)
{
    // 360 × 200: step 2, so 180 × 100 sampled cells; cells / 200 = 90.
    const int w = 360, h = 200;
    std::vector<std::uint8_t> bytes(static_cast<size_t>(w * h), 0);
    auto fill = [&](int x0, int y0, int x1, int y1) {
        std::fill(bytes.begin(), bytes.end(), 0);
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                bytes[static_cast<size_t>(y * w + x)] = 1;
    };
    // The grid has 180 × 100 = 18000 sampled cells, and a subject needs more than a two-hundredth
    // of them, which is 90. Two more pixel rows add one sampled row of 10 cells and pass the
    // limit.
    fill(100, 50, 120, 68); // 10 × 9 = 90 sampled cells: not enough
    EXPECT_FALSE(CutoutMaker::outline(bytes.data(), w, h, w, 1, 0));
    fill(100, 50, 120, 70); // 10 × 10 = 100 sampled cells
    const auto points = CutoutMaker::outline(bytes.data(), w, h, w, 1, 0);
    ASSERT_TRUE(points);
    // Ten sampled rows with four points each.
    EXPECT_EQ(points->size(), 40u);
    EXPECT_EQ(points->front(), (ScissorPath::Point{100 / 360.0, 50 / 200.0}));
    EXPECT_EQ(points->back(),
              (ScissorPath::Point{120 / 360.0, 70 / 200.0})); // last sampled 118, plus the step

    // A span reaching the edge stops at it: 361 × 201 still has step 2, the last sampled cell is 360.
    std::vector<std::uint8_t> odd(361 * 201, 0);
    for (int y = 150; y < 201; ++y)
        for (int x = 300; x < 361; ++x)
            odd[static_cast<size_t>(y * 361 + x)] = 1;
    // The last sampled cell, 360, plus the step would be 362; the span is held at 361, so the
    // fraction is exactly 1 and never more.
    const auto edge = CutoutMaker::outline(odd.data(), 361, 201, 361, 1, 0);
    ASSERT_TRUE(edge);
    EXPECT_EQ(edge->back(), (ScissorPath::Point{1, 1}));

    // Pixels of four bytes: only the chosen byte counts.
    std::vector<std::uint8_t> rgba(static_cast<size_t>(4 * 10 * 10), 255);
    // Alpha is 0 everywhere while the colour bytes stay at 255, so reading any byte but the fourth
    // would find a subject.
    for (size_t i = 3; i < rgba.size(); i += 4)
        rgba[i] = 0;
    // Starting at byte 3 and moving 4 bytes per pixel and 40 per row reads alpha alone; the last
    // byte read is 3 + 360 + 36 = 399, the end of the buffer.
    EXPECT_FALSE(CutoutMaker::outline(rgba.data() + 3, 10, 10, 40, 4, 40));
}
