// The built application on a virtual X server, driven from outside as a user would: it shows its
// sheet, the screen is dumped, Ctrl+H leaves the sheet within reach where there is no tray, a second
// launch brings it forward, Ctrl+Q quits.
#include "AppRun.h"

#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QtEndian>

#include <gtest/gtest.h>

namespace {

// A screen dump in the X window dump format (version 7, 24 or 32 bits a pixel, true colour) as an
// image; null for anything else.
QImage fromXwd(const QByteArray &data)
{
    const auto field = [&data](int i) { return qFromBigEndian<quint32>(data.constData() + 4 * i); };
    if (data.size() < 100 || field(1) != 7 || field(2) != 2)
        return {};
    const int width = int(field(4)), height = int(field(5)), line = int(field(12));
    const bool littleEndian = field(7) == 0;
    const int bytes = int(field(11)) / 8;
    const qint64 start = qint64(field(0)) + 12 * qint64(field(19));
    if (width <= 0 || (bytes != 3 && bytes != 4) || line < bytes * width || start + qint64(line) * height > data.size())
        return {};
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        const auto *row = reinterpret_cast<const uchar *>(data.constData() + start + qint64(line) * y);
        auto *to = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            quint32 v = 0;
            for (int b = 0; b < bytes; ++b)
                v |= quint32(row[bytes * x + b]) << (8 * (littleEndian ? b : bytes - 1 - b));
            to[x] = qRgb(int((v & field(14)) >> 16), int((v & field(15)) >> 8), int(v & field(16)));
        }
    }
    return image;
}

TEST(X11Smoke, ShowsTheSheetKeepsItWithoutATrayComesBackOnASecondLaunchAndQuitsFromTheMenu)
{
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("xvfb-run"));
    if (xvfb.isEmpty())
        GTEST_SKIP() << "xvfb-run is not installed";
    for (const char *tool : {"xdotool", "xwd", "xauth"})
        ASSERT_FALSE(QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            << tool << " missing: run scripts/install-deps";
    AppRun run;
    ASSERT_TRUE(run.isValid());
    run.env.insert("QT_QPA_PLATFORM", "xcb");
    run.env.insert("HOLLYQUILL_POSITIONS", run.path("positions.json"));
    run.process().setProgram(xvfb);
    run.start({"-a", "-s", "-screen 0 1440x900x24", HOLLYQUILL_X11_SMOKE, HOLLYQUILL_BINARY, run.output()});
    ASSERT_EQ(run.finish(120000), 0) << run.process().readAllStandardError().toStdString();

    const QDir out(run.output());
    EXPECT_EQ(QString::fromUtf8(AppRun::read(out.filePath("etapes")).value_or("")).split('\n', Qt::SkipEmptyParts),
              (QStringList{"feuille visible", "capture", "feuille toujours là", "second lancement 0",
                           "feuille revenue", "sortie 0"}));

    // The sheet's paper where the probe puts it, the bare root window beside the window.
    const QImage screen = fromXwd(AppRun::read(out.filePath("ecran.xwd")).value_or(QByteArray()));
    ASSERT_EQ(screen.size(), QSize(1440, 900));
    screen.save(out.filePath("ecran.png"));
    const QJsonObject at = QJsonDocument::fromJson(AppRun::read(run.path("positions.json")).value_or("{}")).object();
    const double scale = at["echelle"].toDouble();
    ASSERT_GT(scale, 0);
    const QPoint paper(int(at["feuilleX"].toDouble() + 300 * scale), int(at["feuilleY"].toDouble() + 500 * scale));
    EXPECT_GT(screen.pixelColor(paper).lightness(), 200) << screen.pixelColor(paper).name().toStdString();
    const QPoint beside(int(at["fenetreX"].toDouble()) - 20, 450);
    EXPECT_LT(screen.pixelColor(beside).lightness(), 60) << screen.pixelColor(beside).name().toStdString();
}

} // namespace
