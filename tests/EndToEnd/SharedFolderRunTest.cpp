// Two copies of the built application on one folder, as two machines share a network folder (each in a
// session of its own): both demonstrations add their gift and their stickers at about the same time, and
// the list file ends with every one of them.
#include "AppRun.h"

#include "Model/ListCoding.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

// The list both copies open: saved in the folder and recorded as the open one.
void seed(const QString &folder, const WishList &list)
{
    QDir().mkpath(QDir(folder).filePath(QStringLiteral("listes")));
    QFile file(QDir(folder).filePath(QStringLiteral("listes/") + ListCoding::uuidText(list.id) + QStringLiteral(".json")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(ListCoding::encode(list));
    QFile record(QDir(folder).filePath(QStringLiteral("etat.json")));
    ASSERT_TRUE(record.open(QIODevice::WriteOnly));
    record.write(QJsonDocument(QJsonObject{{QStringLiteral("listeOuverte"), ListCoding::uuidText(list.id)}})
                     .toJson(QJsonDocument::Compact));
}

TEST(SharedFolderRun, TwoCopiesOnOneFolderKeepEveryGiftAndSticker)
{
    AppRun first, second;
    ASSERT_TRUE(first.isValid() && second.isValid());
    const QString shared = first.dossier();
    WishList list = WishList::makeNew();
    list.title = QStringLiteral("Liste partagée");
    seed(shared, list);

    const QString velo = AppRun::makePicture(first.path("images"));
    const QString luge = second.path("images/Luge__30 €.png");
    ASSERT_FALSE(velo.isEmpty());
    QDir().mkpath(second.path("images"));
    ASSERT_TRUE(QFile::copy(velo, luge));
    const std::pair<AppRun *, QString> runs[] = {{&first, velo}, {&second, luge}};
    for (const auto &[run, picture] : runs) {
        run->env.insert("HOLLYQUILL_DOSSIER", shared);
        run->env.insert("HOLLYQUILL_DEMO", run->output());
        run->env.insert("HOLLYQUILL_DEMO_IMAGES", picture);
    }
    first.start();
    second.start();
    EXPECT_EQ(first.finish(120000), 0) << first.process().readAllStandardError().toStdString();
    EXPECT_EQ(second.finish(120000), 0) << second.process().readAllStandardError().toStdString();

    const std::optional<QByteArray> bytes = AppRun::read(
        QDir(shared).filePath(QStringLiteral("listes/") + ListCoding::uuidText(list.id) + QStringLiteral(".json")));
    ASSERT_TRUE(bytes);
    const WishList saved = ListCoding::decode(*bytes);
    QStringList titles;
    for (const WishItem &gift : saved.items)
        titles.append(gift.title);
    titles.sort();
    EXPECT_EQ(titles, (QStringList{QStringLiteral("Luge"), QStringLiteral("Velo")}));
    EXPECT_EQ(saved.stickers.size(), 6u) << "three stickers from each copy";
}

} // namespace
