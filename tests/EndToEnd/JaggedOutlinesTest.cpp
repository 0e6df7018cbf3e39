// The built application on a list within every limit whose gifts' outlines are points thrown anywhere
// in their frames (a crafted file, or another program's).
#include "AppRun.h"
#include "Model/ListCoding.h"

#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QThread>
#include <gtest/gtest.h>

#include <cmath>

namespace {

WishList jaggedList()
{
    namespace Limits = ListCoding::Limits;
    std::uint64_t state = 2027;
    const auto next = [&state] {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return double(state >> 11) * 0x1.0p-53;
    };
    WishList list = WishList::makeNew();
    list.title = QStringLiteral("Ma liste");
    for (std::size_t i = 0; i < Limits::gifts; ++i) {
        WishItem item;
        item.imageFile = QStringLiteral("cadeau-%1.png").arg(i % 10);
        for (std::size_t k = 0; k < Limits::polygonPoints; ++k)
            item.cutPolygon.push_back({next(), next()});
        item.center = {60 + 480 * next(), 80 + 700 * next()};
        item.width = 110 + 120 * next();
        item.rotation = -8 + 16 * next();
        item.title = QStringLiteral("Cadeau numéro %1").arg(i);
        item.price = QStringLiteral("%1,99 €").arg(i);
        list.items.push_back(item);
    }
    return list;
}

bool write(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Ten cut-outs: coloured ovals on a transparent ground.
bool writePictures(const QDir &folder)
{
    for (int i = 0; i < 10; ++i) {
        QImage picture(900, 700, QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::transparent);
        QPainter p(&picture);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor::fromHsv((i * 37) % 360, 180, 220));
        p.drawEllipse(QRectF(40, 30, 820, 640));
        p.end();
        if (!picture.save(folder.filePath(QStringLiteral("cadeau-%1.png").arg(i))))
            return false;
    }
    return true;
}

// Until the mend, such a list held the GUI thread for tens of seconds before every gift showed, and a stop
// signal meanwhile ended in a forced exit. Every gift now shows, and the signal ends the application
// cleanly whenever it comes, the list file left as it was.
TEST(JaggedOutlines, EveryGiftShowsAndAStopSignalEndsTheApplicationCleanly)
{
    struct Moment {
        const char *line; // of the journal
        int thenMs;       // waited once it is there
    };
    // A second after the first frame, the gifts were still coming in.
    const Moment moments[] = {{"première image affichée", 1000}, {"feuille entière affichée", 0}};
    const WishList list = jaggedList();
    const QByteArray bytes = ListCoding::encode(list);
    ASSERT_LE(bytes.size(), ListCoding::Limits::fileBytes);
    for (const Moment &moment : moments) {
        SCOPED_TRACE(moment.line);
        AppRun run;
        ASSERT_TRUE(run.isValid());
        const QDir dossier(run.dossier());
        ASSERT_TRUE(dossier.mkpath(QStringLiteral("listes")) && dossier.mkpath(QStringLiteral("Découpages")));
        ASSERT_TRUE(writePictures(QDir(dossier.filePath(QStringLiteral("Découpages")))));
        const QString listPath = dossier.filePath("listes/" + ListCoding::uuidText(list.id) + ".json");
        ASSERT_TRUE(write(listPath, bytes));
        ASSERT_TRUE(write(dossier.filePath("etat.json"),
                          QJsonDocument(QJsonObject{{"listeOuverte", ListCoding::uuidText(list.id)}}).toJson()));
        const QString journal = run.path("journal.txt");
        run.env.insert("HOLLYQUILL_JOURNAL", journal);
        run.start();
        ASSERT_TRUE(AppRun::waitForText(journal, QString::fromUtf8(moment.line), 60000));
        QThread::msleep(moment.thenMs);

        run.process().terminate();
        EXPECT_EQ(run.finish(30000), 0) << "journal:\n" << AppRun::read(journal).value_or(QByteArray()).toStdString();
        EXPECT_TRUE(AppRun::read(listPath) == bytes) << "the list file was changed";
    }
}

} // namespace
