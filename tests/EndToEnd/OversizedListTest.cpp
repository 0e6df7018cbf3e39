// The built application on a folder whose open list holds more than a sheet can show.
#include "AppRun.h"
#include "Model/ListCoding.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <functional>
#include <gtest/gtest.h>

namespace {

WishList listOf(int gifts, const QString &title)
{
    WishList list = WishList::makeNew();
    list.title = title;
    for (int i = 0; i < gifts; ++i) {
        WishItem item;
        item.imageFile = QStringLiteral("cadeau.png");
        item.cutPolygon = {{0.1, 0.1}, {0.9, 0.2}, {0.8, 0.9}, {0.2, 0.8}};
        item.center = {double(40 + (i * 37) % 520), double(60 + (i * 53) % 740)};
        item.width = 120;
        item.title = QStringLiteral("Cadeau %1").arg(i);
        list.items.push_back(item);
    }
    return list;
}

bool write(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

struct OversizedCase {
    const char *what;
    std::function<QByteArray(const WishList &)> bytes;
    bool stays; // the file, when its copy cannot hold it whole
};

// Until the mend, the 4 000-gift list took the GUI thread for over ten seconds once shown, and the
// stop signal waited for it.
TEST(OversizedList, IsLeftAsItIsAnotherListOpensAndAStopSignalIsAnsweredAtOnce)
{
    const OversizedCase cases[] = {
        {"4 000 gifts",
         [](const WishList &) { return ListCoding::encode(listOf(4000, QStringLiteral("Trop"))); }, false},
        {"more bytes than a list may hold",
         [](const WishList &small) {
             QByteArray bytes = ListCoding::encode(small);
             return bytes.append(QByteArray(ListCoding::Limits::fileBytes + 1 - bytes.size(), ' '));
         },
         true},
    };
    for (const OversizedCase &c : cases) {
        SCOPED_TRACE(c.what);
        AppRun run;
        ASSERT_TRUE(run.isValid());
        const QDir dossier(run.dossier());
        ASSERT_TRUE(dossier.mkpath(QStringLiteral("listes")));
        const WishList other = listOf(2, QStringLiteral("L'autre liste"));
        const WishList big = listOf(1, QStringLiteral("La grande"));
        const QString otherPath = dossier.filePath("listes/" + ListCoding::uuidText(other.id) + ".json");
        const QString bigPath = dossier.filePath("listes/" + ListCoding::uuidText(big.id) + ".json");
        const QByteArray bigBytes = c.bytes(big);
        ASSERT_TRUE(write(otherPath, ListCoding::encode(other)));
        ASSERT_TRUE(write(bigPath, bigBytes));
        ASSERT_TRUE(
            write(dossier.filePath("etat.json"),
                  QJsonDocument(QJsonObject{{"listeOuverte", ListCoding::uuidText(big.id)}}).toJson()));
        const QString journal = run.path("journal.txt");
        run.env.insert("HOLLYQUILL_JOURNAL", journal);
        run.start();
        ASSERT_TRUE(AppRun::waitForText(journal, QStringLiteral("feuille entière affichée"), 30000));

        QElapsedTimer stopping;
        stopping.start();
        run.process().terminate();
        EXPECT_EQ(run.finish(30000), 0);
        EXPECT_LT(stopping.elapsed(), 1000);

        // The other list is the open one; the big file is copied aside as far as a list file may hold,
        // and goes from the lists once that copy holds it whole (it is untouched otherwise).
        const QJsonObject record =
            QJsonDocument::fromJson(AppRun::read(dossier.filePath("etat.json")).value_or("")).object();
        EXPECT_EQ(record.value("listeOuverte").toString().toStdString(),
                  ListCoding::uuidText(other.id).toStdString());
        if (c.stays) {
            EXPECT_TRUE(AppRun::read(bigPath) == bigBytes) << "the big list file was changed";
        } else {
            EXPECT_FALSE(QFile::exists(bigPath)) << "the big list file stayed";
        }
        const QStringList copies = dossier.entryList({QStringLiteral("liste-illisible-*.json")}, QDir::Files);
        ASSERT_EQ(copies.size(), 1);
        EXPECT_TRUE(AppRun::read(dossier.filePath(copies[0])) == bigBytes.left(ListCoding::Limits::fileBytes))
            << "the copy aside differs";
    }
}

} // namespace
