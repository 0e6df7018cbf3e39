/*
 * Runs the exporter's copy and print deliveries and then reads back what they leave behind: the
 * clipboard formats, the log of renders, toasts and panels, and the PDF a print job writes. The
 * two helpers read that PDF as text to find where the page picture landed, so the placement is
 * checked on the real output as well as on the layout function. A fixture test starts an action,
 * calls finish() and only then looks at the results.
 */
#include "ExporterFixture.h"

#include "Export/ShareText.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QMimeData>
#include <QPageLayout>
#include <QRegularExpression>
#include <QtEndian>

namespace {

// The page's drawing operators: the small Flate streams of a PDF, inflated.
QByteArray pageContents(const QByteArray &pdf)
{
    QByteArray contents;
    static const QRegularExpression start(QStringLiteral("stream\\r?\\n"));
    // Latin-1 turns each byte into one character, so the offsets of a match are also byte offsets
    // into the PDF.
    for (auto it = start.globalMatch(QString::fromLatin1(pdf)); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const qsizetype end = pdf.indexOf("endstream", m.capturedEnd());
        const QByteArray raw = pdf.mid(m.capturedEnd(), end - m.capturedEnd());
        // The limit is on the deflated size, so bulky picture data is passed over before anything
        // is inflated.
        if (raw.size() > 100000)
            continue;
        // qUncompress wants the expected length as four big-endian bytes before the zlib data,
        // which a PDF stream does not have; 1 MiB is given here. A stream that is not zlib data
        // gives an empty array and adds nothing.
        QByteArray sized(4, '\0');
        qToBigEndian(quint32(1 << 20), sized.data());
        contents += qUncompress(sized + raw);
    }
    return contents;
}

// Where the print job put the page picture of that pixel size, in points from the paper's top-left
// corner: Qt's PDF engine writes the device's scale and origin, then the picture's own matrix.
std::optional<QRectF> placedPicture(const QByteArray &pdf, QSize pixels, double paperHeight)
{
    const QString text = QString::fromLatin1(pageContents(pdf));
    // PDF's y axis points up, hence the negative vertical scale: the fourth number is the origin's
    // height above the bottom of the paper.
    const QRegularExpression device(QStringLiteral("([\\d.]+) 0 0 -([\\d.]+) ([\\d.]+) ([\\d.]+) cm"));
    // The picture's pixel size is part of the pattern, so an image of another size does not match.
    const QRegularExpression picture(QStringLiteral("([\\d.]+) 0 0 ([\\d.]+) ([\\d.]+) ([\\d.]+) cm\\s*%1 0 0 -%2 0 %2 cm /Im")
                                         .arg(pixels.width())
                                         .arg(pixels.height()));
    const QRegularExpressionMatch d = device.match(text);
    const QRegularExpressionMatch p = picture.match(text);
    if (!d.hasMatch() || !p.hasMatch())
        return std::nullopt;
    // The device scale turns the picture's own numbers into points. The vertical origin is
    // flipped: on a sheet 842 points high, an origin at 818 lies 24 points below the top.
    const double unit = d.captured(1).toDouble();
    const double left = d.captured(3).toDouble();
    const double top = paperHeight - d.captured(4).toDouble();
    return QRectF(left + p.captured(3).toDouble() * unit, top + p.captured(4).toDouble() * unit,
                  pixels.width() * p.captured(1).toDouble() * unit, pixels.height() * p.captured(2).toDouble() * unit);
}

} // namespace

using ExportDeliveries = ExporterFixture;

TEST_F(ExportDeliveries, CopiedImageIsIgnoredByTheWand)
{
    // The watcher has to be on before the copy: a change made while it is off is never imported,
    // and the test would then prove nothing.
    int imports = 0;
    watcher.onImage = [&](const QMimeData *) { ++imports; };
    watcher.wanted = true;
    watcher.update();

    exporter->copyImage();
    finish();
    const QMimeData *copied = QGuiApplication::clipboard()->mimeData();
    ASSERT_TRUE(copied);
    QImage png;
    ASSERT_TRUE(png.loadFromData(copied->data(QStringLiteral("image/png")), "PNG"));
    // The page is 600 × 848 points, so a scale of 2.5 gives 1500 × 2120 pixels.
    EXPECT_EQ(png.size(), QSize(1500, 2120));
    QImage tiff;
    ASSERT_TRUE(tiff.loadFromData(copied->data(QStringLiteral("image/tiff")), "TIFF"));
    EXPECT_EQ(tiff.size(), QSize(1500, 2120));
    // Pixels over dots per inch, times 72, is the width in points: 1500 pixels at 180 dots per
    // inch are 8.33 inches, or 600 points. The tolerance absorbs the rounding to whole dots per
    // metre.
    EXPECT_NEAR(tiff.width() / (tiff.dotsPerMeterX() * 0.0254) * 72, 600, 0.5);
    EXPECT_TRUE(copied->hasImage());
    // The copy's own change number is in the ignored set, which is why the tick below imports
    // nothing.
    EXPECT_TRUE(watcher.ignored.contains(counter.changeCount()));
    watcher.tick();
    EXPECT_EQ(imports, 0);
    EXPECT_EQ(*log, (QStringList{QStringLiteral("render 2.5"),
                                 QStringLiteral("toast Image copiée ! Colle-la dans un message ou sur un réseau social 📋")}));

    // A failed render leaves the clipboard alone and says nothing.
    const quint64 before = counter.changeCount();
    renderFails = true;
    log->clear();
    exporter->copyImage();
    finish();
    EXPECT_EQ(counter.changeCount(), before);
    EXPECT_EQ(*log, QStringList{QStringLiteral("render 2.5")});
}

TEST_F(ExportDeliveries, PrintRendersBeforeThePanelAndNamesTheJob)
{
    panel->output = outPath(QStringLiteral("impression.pdf"));
    exporter->printList();
    finish();
    EXPECT_EQ(*log, (QStringList{QStringLiteral("render 3"), QStringLiteral("panel")}));
    EXPECT_EQ(panel->docName, QStringLiteral("Mes cadeaux - 2024"));
    const QMarginsF margins = exporter->printer().pageLayout().margins(QPageLayout::Point);
    EXPECT_EQ(margins, QMarginsF(24, 24, 24, 24));
    QFile job(panel->output);
    ASSERT_TRUE(job.open(QIODevice::ReadOnly));
    const QByteArray pdf = job.readAll();
    // Three pixels per point: 600 × 3 and 848 × 3.
    EXPECT_TRUE(pdf.contains("/Width 1800") && pdf.contains("/Height 2544"));

    // Cancelled, or not rendered: no job.
    QFile::remove(panel->output);
    panel->accept = false;
    exporter->printList();
    finish();
    renderFails = true;
    // The panel would accept now, so only the failed render can stop the job. The log is cleared
    // after the cancelled run, and the missing "panel" line shows that a failed render never
    // reaches the panel.
    panel->accept = true;
    log->clear();
    exporter->printList();
    finish();
    EXPECT_EQ(*log, QStringList{QStringLiteral("render 3")});
    EXPECT_FALSE(QFile::exists(panel->output));
}

TEST_F(ExportDeliveries, PrintedPageIsFittedAndCentredOnTheChosenPaper)
{
    // The two papers cover both limits: the page is stopped by the width on A4 and by the height
    // on Letter.
    for (const QPageSize::PageSizeId paper : {QPageSize::A4, QPageSize::Letter}) {
        panel->paper = QPageSize(paper);
        panel->output = outPath(QStringLiteral("impression-%1.pdf").arg(int(paper)));
        exporter->printList();
        finish();
        QFile job(panel->output);
        ASSERT_TRUE(job.open(QIODevice::ReadOnly));
        const QSizeF sheet = panel->paper.size(QPageSize::Point);
        const std::optional<QRectF> placed = placedPicture(job.readAll(), QSize(1800, 2544), sheet.height());
        ASSERT_TRUE(placed) << int(paper);
        // Both margins of 24 points come off each side. A4 leaves 547 × 794 points, where the page
        // is 547 wide and about 773.1 high, with some 10.5 points free above and below.
        const QRectF expected = PrintLayout::fitCentered(
            QSizeF(600, 848), QRectF(24, 24, sheet.width() - 48, sheet.height() - 48));
        EXPECT_NEAR(placed->left(), expected.left(), 0.3) << int(paper);
        EXPECT_NEAR(placed->top(), expected.top(), 0.3) << int(paper);
        EXPECT_NEAR(placed->right(), expected.right(), 0.3) << int(paper);
        EXPECT_NEAR(placed->bottom(), expected.bottom(), 0.3) << int(paper);
    }
}

TEST(PrintLayout, PageFittedAndCentredInsideTheMargins)
{
    struct Case {
        const char *name;
        QPageSize::PageSizeId paper;
        QRectF placed; // in points, from the margins' top-left corner
    };
    // Qt gives A4 as 595 × 842 whole points.
    const double a4 = (842 - 48 - 848 * (595 - 48) / 600.0) / 2;
    // On Letter the height of 744 points decides: the page is 600 × 744 / 848, about 526.4 points
    // wide, and half of the remaining 37.6 goes to its left.
    const double letter = (612 - 48 - 600 * (792 - 48) / 848.0) / 2;
    const Case cases[] = {
        {"A4, as wide as it may be", QPageSize::A4, QRectF(0, a4, 595 - 48, 848 * (595 - 48) / 600.0)},
        {"Letter, as high as it may be", QPageSize::Letter, QRectF(letter, 0, 600 * 744 / 848.0, 744)},
    };
    for (const Case &c : cases) {
        const QPageLayout layout(QPageSize(c.paper), QPageLayout::Portrait, QMarginsF(24, 24, 24, 24), QPageLayout::Point);
        // Only the size of the paint rectangle is kept, so the results count from the margins'
        // corner and not from the paper's.
        const QRectF area(QPointF(0, 0), layout.paintRect(QPageLayout::Point).size());
        const QRectF placed = PrintLayout::fitCentered(QSizeF(600, 848), area);
        EXPECT_NEAR(placed.x(), c.placed.x(), 0.01) << c.name;
        EXPECT_NEAR(placed.y(), c.placed.y(), 0.01) << c.name;
        EXPECT_NEAR(placed.width(), c.placed.width(), 0.01) << c.name;
        EXPECT_NEAR(placed.height(), c.placed.height(), 0.01) << c.name;
        EXPECT_NEAR(placed.width() / placed.height(), 600.0 / 848, 1e-9) << c.name;
    }
}
