// Renders every painter's states to PNG files in OUT_DIR, for reviewers to look at.
#include "Plates.h"
#include "Support/Langue.h"

#include <QSettings>
#include <QDir>
#include <QApplication>
#include <QPainter>
#include <QSaveFile>
#include <QTextStream>

#include <cstdlib>

// Collects the plates of the families and writes each to its own PNG, going on after a failure and
// returning 1 at the end if there was one. renderPlate is the canvas the plates share: it lets
// them draw in points whatever the pixel ratio.
QImage renderPlate(QSizeF size, double ratio, const QColor &backdrop, const std::function<void(QPainter &)> &draw)
{
    // The size in pixels: 260 × 205 points at a ratio of 3 make 780 × 615.
    QImage image((size * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    // A new QImage holds undefined pixels, so even a transparent backdrop has to be filled in.
    image.fill(backdrop);
    QPainter painter(&image);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    draw(painter);
    return image;
}

int main(int argc, char **argv)
{
    // Set before QApplication, which picks its platform when constructed; a value already in the
    // environment is kept.
    if (!std::getenv("QT_QPA_PLATFORM"))
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv); // some plates are widgets
    Langue::installerTraduction(QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Hollyquill"), QStringLiteral("Hollyquill"))); // shown texts as the application shows them
    QTextStream out(stdout);
    QTextStream err(stderr);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 2) {
        err << "usage: gallery OUT_DIR\n";
        return 2;
    }
    QDir folder(args.at(1));
    if (!folder.mkpath(QStringLiteral("."))) {
        err << "cannot make " << args.at(1) << "\n";
        return 1;
    }
    std::vector<Plate> plates;
    for (auto family : {paperPlates, tapePlates, piecePlates, motionPlates, sheetTextPlates, stickerPlates, popoverPlates,
                        toolbarPlates, exportPlates, tutorialPlates}) {
        std::vector<Plate> more = family();
        plates.insert(plates.end(), more.begin(), more.end());
    }
    int failures = 0;
    for (const Plate &plate : plates) {
        const QString path = folder.filePath(plate.file);
        // Writes to a temporary file that replaces the old PNG only on commit, so a failed plate
        // leaves the previous one in place.
        QSaveFile file(path);
        const bool written = file.open(QIODevice::WriteOnly) && plate.render().save(&file, "PNG") && file.commit();
        (written ? out : err) << (written ? "" : "failed: ") << path << "\n";
        failures += written ? 0 : 1;
    }
    return failures == 0 ? 0 : 1;
}
