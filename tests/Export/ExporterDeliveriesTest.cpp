/*
 * Checks what the exporter puts on the clipboard and what it sends to the printer, with the fakes
 * and the shared log of ExporterFixture. The log shows which steps ran and in what order, while
 * the clipboard and the printed PDF show what was delivered. The last test needs no exporter: it
 * checks the arithmetic that places the page on the paper.
 */
#include "ExporterFixture.h"

#include "Export/ShareText.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QMimeData>
#include <QPageLayout>

using ExportDeliveries = ExporterFixture;

TEST_F(ExportDeliveries, CopiedImageIsIgnoredByTheWand)
{
    // Counts the images the watcher hands over. It has to stay at zero, since the only image put
    // on the clipboard here is the exporter's own.
    int imports = 0;
    watcher.onImage = [&](const QMimeData *) { ++imports; };
    watcher.wanted = true;
    watcher.update();

    exporter->copyImage();
    const QMimeData *copied = QGuiApplication::clipboard()->mimeData();
    ASSERT_TRUE(copied);
    // The one copy carries the page in both formats, each at scale 2.5: 600 × 2.5 = 1500 and 848 ×
    // 2.5 = 2120.
    QImage png;
    ASSERT_TRUE(png.loadFromData(copied->data(QStringLiteral("image/png")), "PNG"));
    EXPECT_EQ(png.size(), QSize(1500, 2120));
    QImage tiff;
    ASSERT_TRUE(tiff.loadFromData(copied->data(QStringLiteral("image/tiff")), "TIFF"));
    EXPECT_EQ(tiff.size(), QSize(1500, 2120));
    EXPECT_TRUE(copied->hasImage());
    // The watcher knows the copy by its change count, so that count must be among the ignored ones
    // before the tick.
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
    EXPECT_EQ(counter.changeCount(), before);
    EXPECT_EQ(*log, QStringList{QStringLiteral("render 2.5")});
}

TEST_F(ExportDeliveries, PrintRendersBeforeThePanelAndNamesTheJob)
{
    panel->output = outPath(QStringLiteral("impression.pdf"));
    exporter->printList();
    EXPECT_EQ(*log, (QStringList{QStringLiteral("render 3"), QStringLiteral("panel")}));
    // The list's title is "Mes cadeaux / 2024"; the job's name has a hyphen for the slash.
    EXPECT_EQ(panel->docName, QStringLiteral("Mes cadeaux - 2024"));
    const QMarginsF margins = exporter->printer().pageLayout().margins(QPageLayout::Point);
    EXPECT_EQ(margins, QMarginsF(24, 24, 24, 24));
    QFile job(panel->output);
    ASSERT_TRUE(job.open(QIODevice::ReadOnly));
    // The raster keeps its threefold size inside the job, so it is scaled by placement and not
    // resampled to the paper.
    const QByteArray pdf = job.readAll();
    EXPECT_TRUE(pdf.contains("/Width 1800") && pdf.contains("/Height 2544"));

    // Cancelled, or not rendered: no job.
    QFile::remove(panel->output);
    panel->accept = false;
    exporter->printList();
    renderFails = true;
    panel->accept = true;
    // Cleared after the cancelled run, so that the log holds the failed render alone: no "panel"
    // line means the panel was not opened for it.
    log->clear();
    exporter->printList();
    EXPECT_EQ(*log, QStringList{QStringLiteral("render 3")});
    EXPECT_FALSE(QFile::exists(panel->output));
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
    // Letter leaves 564 × 744 points inside the margins. At full height the page is 600 × 744 /
    // 848 = 526.4 wide, so 37.6 is left over, 18.8 on each side.
    const double letter = (612 - 48 - 600 * (792 - 48) / 848.0) / 2;
    // A4 leaves 547 × 794. At full width the page is 773.1 high, which puts it 10.5 below the top
    // margin.
    const Case cases[] = {
        {"A4, as wide as it may be", QPageSize::A4, QRectF(0, a4, 595 - 48, 848 * (595 - 48) / 600.0)},
        {"Letter, as high as it may be", QPageSize::Letter, QRectF(letter, 0, 600 * 744 / 848.0, 744)},
    };
    for (const Case &c : cases) {
        const QPageLayout layout(QPageSize(c.paper), QPageLayout::Portrait, QMarginsF(24, 24, 24, 24), QPageLayout::Point);
        const QRectF area(QPointF(0, 0), layout.paintRect(QPageLayout::Point).size());
        const QRectF placed = PrintLayout::fitCentered(QSizeF(600, 848), area);
        EXPECT_NEAR(placed.x(), c.placed.x(), 0.01) << c.name;
        EXPECT_NEAR(placed.y(), c.placed.y(), 0.01) << c.name;
        EXPECT_NEAR(placed.width(), c.placed.width(), 0.01) << c.name;
        EXPECT_NEAR(placed.height(), c.placed.height(), 0.01) << c.name;
        EXPECT_NEAR(placed.width() / placed.height(), 600.0 / 848, 1e-9) << c.name;
    }
}
