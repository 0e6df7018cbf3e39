/*
 * Saves PNG and PDF files through the exporter into a temporary folder, then reads them back and
 * compares the event log. A save goes from the chooser's answer to the render, the write, a toast
 * and the reveal of the file, and each failure must cut that path at its own point with its own
 * toast. Write failures are real ones, made with a file size limit, a folder in the way or a
 * folder that does not exist. A file already at the target must survive them unchanged.
 */
#include "ExporterFixture.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QRegularExpression>

#include <csignal>
#include <sys/resource.h>

namespace {

// A file that cannot be opened reads as empty, so comparing with known bytes fails for a lost file
// as well as for a changed one.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A failed assertion here leaves this helper only, and the calling test goes on. The bytes are on
// disk at return because the file closes with its scope.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// Files may not grow past a few bytes while it lives, as on a full disk (root ignores permissions).
struct FullDisk {
    rlimit before{};
    FullDisk()
    {
        // By default this signal ends the process at the first write past the limit. Once it is
        // ignored, the write fails with an error that the exporter can report.
        std::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &before);
        rlimit small = before;
        // Only the soft limit is lowered. The hard one stays as it was, so the destructor may
        // raise the soft limit again without privileges.
        small.rlim_cur = 4096;
        ::setrlimit(RLIMIT_FSIZE, &small);
    }
    ~FullDisk() { ::setrlimit(RLIMIT_FSIZE, &before); }
};

// Latin-1 turns each byte into one character, so the binary parts of a PDF pass through without
// disturbing the matches.
int count(const QByteArray &bytes, const QRegularExpression &pattern)
{
    int n = 0;
    for (QRegularExpressionMatchIterator it = pattern.globalMatch(QString::fromLatin1(bytes)); it.hasNext(); it.next())
        ++n;
    return n;
}

// The PDF's document information holds text as UTF-16 with a byte order mark, in hex or literal form.
bool holdsText(const QByteArray &pdf, const QString &key, const QString &text)
{
    // The high byte of each character goes first, as the FE FF mark announces: "M" is 00 4D, so a
    // title starting with it begins FEFF004D in hex.
    QByteArray utf16("\xFE\xFF", 2);
    for (const QChar c : text)
        utf16 += char(c.unicode() >> 8), utf16 += char(c.unicode() & 0xFF);
    const QByteArray hex = "/" + key.toLatin1() + " <" + utf16.toHex().toUpper() + ">";
    const QByteArray hexLower = "/" + key.toLatin1() + " <" + utf16.toHex() + ">";
    // A PDF writer may choose among these spellings, so any one of them will do, including plain
    // Latin-1 text without the mark.
    return pdf.contains(hex) || pdf.contains(hexLower) || pdf.contains("/" + key.toLatin1() + " (" + utf16 + ")") ||
           pdf.contains("/" + key.toLatin1() + " (" + text.toLatin1() + ")");
}

} // namespace

using ExportFiles = ExporterFixture;

TEST_F(ExportFiles, SavedPngIsTheThreefoldPageDescribingTheSheetInPoints)
{
    chooser->answer = outPath(QStringLiteral("liste.png"));
    exporter->savePNG();
    finish();
    // The title holds a slash, which cannot stand in a file name, so the proposal has a hyphen
    // there.
    EXPECT_EQ(chooser->proposed, QStringLiteral("Mes cadeaux - 2024.png"));
    EXPECT_EQ(*log, (QStringList{QStringLiteral("ask png"), QStringLiteral("render 3"),
                                 QStringLiteral("toast Liste enregistrée ✨"),
                                 QStringLiteral("reveal ") + *chooser->answer}));
    QImageReader reader(*chooser->answer);
    const QImage image = reader.read();
    ASSERT_EQ(image.size(), QSize(1800, 2544));
    // Dots per metre × 0.0254 gives dots per inch. 1800 pixels at 216 per inch are 8.33 inches, or
    // 600 points; the tolerance takes up the rounding of dots per metre to a whole number.
    EXPECT_NEAR(image.width() / (image.dotsPerMeterX() * 0.0254) * 72, 600, 0.5);
    EXPECT_NEAR(image.height() / (image.dotsPerMeterY() * 0.0254) * 72, 848, 0.5);
}

TEST_F(ExportFiles, CancelledChooserRendersAndSaysNothing)
{
    // No answer stands for a cancelled chooser. The log must then hold the two questions and no
    // render.
    chooser->answer.reset();
    exporter->savePNG();
    exporter->savePDF();
    EXPECT_EQ(*log, (QStringList{QStringLiteral("ask png"), QStringLiteral("ask pdf")}));
}

TEST_F(ExportFiles, FailedPngWriteNamesTheErrorAndKeepsTheOldFile)
{
    const QString old = outPath(QStringLiteral("ancienne.png"));
    writeFile(old, "ancien");
    // A folder bearing the target's own name, which a file cannot replace.
    QDir().mkpath(outPath(QStringLiteral("dossier.png")));
    struct Case {
        const char *name;
        QString target;
        bool fullDisk;
    };
    const Case cases[] = {
        {"disk full", old, true},
        {"a folder in the way", outPath(QStringLiteral("dossier.png")), false},
        {"no such folder", outPath(QStringLiteral("absent/liste.png")), false},
    };
    for (const Case &c : cases) {
        log->clear();
        chooser->answer = c.target;
        {
            // The limit holds for the whole process, the export thread included, so it has to last
            // until finish() has seen the write end. It is lifted before the checks.
            std::optional<FullDisk> full;
            if (c.fullDisk)
                full.emplace();
            exporter->savePNG();
            finish();
        }
        // The question, the render and the toast: a fourth line would be the reveal of a file that
        // was not saved.
        ASSERT_EQ(log->size(), 3) << c.name << log->join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(log->at(2).startsWith(QStringLiteral("toast Impossible d'enregistrer : ")))
            << c.name << log->at(2).toStdString();
        // More than three characters after the prefix means that a reason follows it, and the next
        // check refuses a placeholder left unfilled.
        EXPECT_GT(log->at(2).size(), QStringLiteral("toast Impossible d'enregistrer : ").size() + 3) << c.name;
        EXPECT_FALSE(log->at(2).contains(QStringLiteral("%@")));
    }
    EXPECT_EQ(readAll(old), QByteArray("ancien"));
}

TEST_F(ExportFiles, UnrenderablePageGivesTheImageToast)
{
    renderFails = true;
    chooser->answer = outPath(QStringLiteral("liste.png"));
    exporter->savePNG();
    finish();
    EXPECT_EQ(log->last(), QStringLiteral("toast Impossible de fabriquer l'image 😕"));
    EXPECT_FALSE(QFile::exists(*chooser->answer));
}

TEST_F(ExportFiles, PdfIsOnePageHoldingOneFourfoldRaster)
{
    chooser->answer = outPath(QStringLiteral("liste.pdf"));
    exporter->savePDF();
    finish();
    EXPECT_EQ(chooser->proposed, QStringLiteral("Mes cadeaux - 2024.pdf"));
    EXPECT_EQ(*log, (QStringList{QStringLiteral("ask pdf"), QStringLiteral("render 4"),
                                 QStringLiteral("toast PDF enregistré ✨"),
                                 QStringLiteral("reveal ") + *chooser->answer}));
    const QByteArray pdf = readAll(*chooser->answer);
    ASSERT_TRUE(pdf.startsWith("%PDF-"));
    // The word boundary keeps out the page tree's /Type /Pages, so only the pages themselves are
    // counted.
    EXPECT_EQ(count(pdf, QRegularExpression(QStringLiteral("/Type\\s*/Page\\b(?!s)"))), 1);
    // The page measures 600 × 848 points whatever the raster's scale, and the writer may add zero
    // decimals.
    EXPECT_EQ(count(pdf, QRegularExpression(QStringLiteral("/MediaBox\\s*\\[\\s*0\\s+0\\s+600(\\.0+)?\\s+848(\\.0+)?\\s*\\]"))), 1);
    EXPECT_EQ(count(pdf, QRegularExpression(QStringLiteral("/Subtype\\s*/Image"))), 1);
    EXPECT_EQ(count(pdf, QRegularExpression(QStringLiteral("/Width\\s+2400\\b"))), 1);
    EXPECT_EQ(count(pdf, QRegularExpression(QStringLiteral("/Height\\s+3392\\b"))), 1);
    // A soft mask would mean the raster carries transparency, and DCTDecode that it was compressed
    // as JPEG with loss.
    EXPECT_EQ(count(pdf, QRegularExpression(QStringLiteral("/SMask\\s+\\d+\\s+0\\s+R|/DCTDecode"))), 0);
    EXPECT_TRUE(holdsText(pdf, QStringLiteral("Title"), QStringLiteral("Mes cadeaux - 2024")));
    EXPECT_TRUE(holdsText(pdf, QStringLiteral("Creator"), QStringLiteral("Hollyquill")));
}

TEST_F(ExportFiles, FailedPdfIsReportedAndKeepsTheOldFile)
{
    const QString old = outPath(QStringLiteral("ancienne.pdf"));
    writeFile(old, "ancien");
    {
        // The limit must cover the whole call, which returns the outcome of the write itself.
        FullDisk full;
        EXPECT_FALSE(exporter->writePDF(old));
    }
    EXPECT_EQ(readAll(old), QByteArray("ancien"));
    EXPECT_FALSE(exporter->writePDF(outPath(QStringLiteral("absent/liste.pdf"))));
    renderFails = true;
    EXPECT_FALSE(exporter->writePDF(outPath(QStringLiteral("liste.pdf"))));
    renderFails = false;

    // Made but not written: the toast names the write and why, not the making of the PDF. (The PDFs
    // above were rendered on the export's thread, their log lines posted here: taken in first.)
    QCoreApplication::processEvents();
    log->clear();
    chooser->answer = outPath(QStringLiteral("absent/liste.pdf"));
    exporter->savePDF();
    finish();
    ASSERT_EQ(log->size(), 3) << log->join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(log->at(2).startsWith(QStringLiteral("toast Impossible d'enregistrer : ")))
        << log->at(2).toStdString();
    EXPECT_GT(log->at(2).size(), QStringLiteral("toast Impossible d'enregistrer : ").size() + 3);

    log->clear();
    // Here the page itself cannot be made, so the toast speaks of making the PDF and not of saving
    // it.
    renderFails = true;
    chooser->answer = outPath(QStringLiteral("liste.pdf"));
    exporter->savePDF();
    finish();
    EXPECT_EQ(*log, (QStringList{QStringLiteral("ask pdf"), QStringLiteral("render 4"),
                                 QStringLiteral("toast Impossible de fabriquer le PDF 😕")}));
    EXPECT_FALSE(QFile::exists(*chooser->answer));
}

// A Pictures or Documents folder linked to another disk: both saves land in the real folder.
TEST_F(ExportFiles, SavesGoThroughALinkedFolder)
{
    QDir().mkpath(outPath(QStringLiteral("disque/Images")));
    ASSERT_TRUE(QFile::link(outPath(QStringLiteral("disque/Images")), outPath(QStringLiteral("Images"))));
    for (const QString &extension : {QStringLiteral("png"), QStringLiteral("pdf")}) {
        log->clear();
        chooser->answer = outPath(QStringLiteral("Images/liste.") + extension);
        extension == QLatin1String("png") ? exporter->savePNG() : exporter->savePDF();
        finish();
        // Question, render, toast and reveal.
        ASSERT_EQ(log->size(), 4) << log->join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(log->at(2), extension == QLatin1String("png") ? QStringLiteral("toast Liste enregistrée ✨")
                                                                : QStringLiteral("toast PDF enregistré ✨"));
        // The reveal names the path as it was chosen, through the link, not the folder it leads
        // to.
        EXPECT_EQ(log->at(3), QStringLiteral("reveal ") + *chooser->answer);
        EXPECT_GT(QFileInfo(outPath(QStringLiteral("disque/Images/liste.") + extension)).size(), 1000);
    }
    // The save must put its file behind the link without replacing the link by a folder.
    EXPECT_TRUE(QFileInfo(outPath(QStringLiteral("Images"))).isSymLink());
}
