// The scripted demonstration played by the built application: its standard output, report, files,
// captures and saved list, with no picture and with one, in English and French number settings.
#include "AppRun.h"

#include "App/DemoReport.h"
#include "Export/ShareText.h"
#include "Model/ListCoding.h"

#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

// Each line of the application's standard output must begin with this. The test cuts it off before
// comparing, since the report file holds the same lines without it.
const QString prefix = QStringLiteral("🎄 démo : ");

// One row of the test table. The name ends up in the test's own name, so it must be unique and
// hold only letters, digits and underscores.
struct DemoCase {
    const char *name;
    bool picture;
    const char *locale;
};

// GoogleTest finds this by argument-dependent lookup; without it a failing case would be shown as
// the raw bytes of the struct.
void PrintTo(const DemoCase &c, std::ostream *os) { *os << c.name; }

// Looks for a whole line of "locale -a" equal to the name, letter case aside. A command that
// cannot start or takes over ten seconds counts as a missing locale.
bool hasLocale(const QString &name)
{
    QProcess locales;
    locales.start(QStringLiteral("locale"), {QStringLiteral("-a")});
    if (!locales.waitForFinished(10000))
        return false;
    // The listing spells the encoding without its hyphen: "fr_FR.UTF-8" becomes "fr_fr.utf8",
    // which matches a listed "fr_FR.utf8" once that is in lower case too.
    QString wanted = name.toLower();
    wanted.replace(QLatin1String("utf-8"), QLatin1String("utf8"));
    return QString::fromLatin1(locales.readAllStandardOutput()).toLower().split('\n').contains(wanted);
}

// GoogleTest builds a new fixture for each case, so no case sees the folders or environment of
// another.
struct DemoRun : ::testing::TestWithParam<DemoCase> {
    AppRun run;

    QString out(const QString &name) const { return QDir(run.output()).filePath(name); }
    QImage image(const QString &name) const { return QImage(out(name)); }
};

TEST_P(DemoRun, PlaysItsScriptAndLeavesItsFiles)
{
    const DemoCase c = GetParam();
    ASSERT_TRUE(run.isValid());
    if (QString::fromLatin1(c.locale).startsWith(QLatin1String("fr"))) {
        ASSERT_TRUE(hasLocale(QString::fromLatin1(c.locale))) << c.locale << " missing: run scripts/install-deps";
    }
    // LC_ALL outranks LANG and the other LC_ variables, so settings inherited from the machine
    // cannot change the case.
    run.env.insert("LC_ALL", c.locale);
    run.env.insert("LANG", c.locale);
    run.env.insert("HOLLYQUILL_DEMO", run.output());
    if (c.picture) {
        const QString picture = AppRun::makePicture(run.path("images"));
        ASSERT_FALSE(picture.isEmpty());
        run.env.insert("HOLLYQUILL_DEMO_IMAGES", picture);
        run.env.insert("HOLLYQUILL_POSITIONS", out("positions.json"));
    }
    run.start();
    // A run killed at the two-minute limit answers none, which differs from 0 and fails here like
    // a bad exit code.
    ASSERT_EQ(run.finish(120000), 0) << run.process().readAllStandardError().toStdString();

    // Every line on standard output is a report line, in order; the report has no final line feed.
    const QByteArray report = AppRun::read(out("rapport.txt")).value_or("<none>");
    EXPECT_FALSE(report.endsWith('\n'));
    QStringList printed;
    for (const QString &line : run.stdoutLines()) {
        EXPECT_TRUE(line.startsWith(prefix)) << line.toStdString();
        printed << line.mid(prefix.size());
    }
    EXPECT_EQ(printed.join('\n'), QString::fromUtf8(report));

    // The list saved in the folder holds what the report says.
    const WishList list = ListCoding::decode(AppRun::read(QDir(run.dossier()).filePath("liste.json")).value_or("{}"));
    QStringList expected{QStringLiteral("%1 image(s) à découper").arg(c.picture ? 1 : 0)};
    if (c.picture) {
        ASSERT_EQ(list.items.size(), 1u);
        EXPECT_EQ(list.items[0].title, QStringLiteral("Velo"));
        EXPECT_EQ(list.items[0].price, QStringLiteral("49 €"));
        std::vector<StickerKind> kinds;
        for (const Sticker &sticker : list.stickers)
            kinds.push_back(sticker.kind);
        EXPECT_EQ(kinds, (std::vector<StickerKind>{StickerKind::star, StickerKind::heart, StickerKind::snowflake}));
        ASSERT_GE(printed.size(), 2);
        // The time varies but its form does not: "1.4 s" matches and "1,4 s" does not, even under
        // the French locale.
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^première image prête en \\d+\\.\\d s$")).match(printed[1]).hasMatch())
            << printed[1].toStdString();
        // The timed line is taken as printed, its form being checked above; the comparison below
        // still fixes its place among the others.
        expected << printed[1] << QStringLiteral("toutes les animations sont terminées")
                 << QStringLiteral("1 découpage(s), 3 gommette(s) sur la feuille") << DemoReport::giftLine(list.items[0]);
    } else {
        EXPECT_TRUE(list.items.empty());
        EXPECT_TRUE(list.stickers.empty());
        expected << QStringLiteral("toutes les animations sont terminées")
                 << QStringLiteral("0 découpage(s), 0 gommette(s) sur la feuille");
    }
    expected << QStringLiteral("PDF enregistré") << QStringLiteral("fin de la démo");
    EXPECT_EQ(printed, expected);
    EXPECT_EQ(AppRun::read(out("texte-partage.txt")), ShareText::make(list).toUtf8());

    // Captures at twice the window's size (526 × 737 on the offscreen screen), margins left clear.
    const QSize capture(2 * 526, 2 * 737);
    for (const char *name : {"1-feuille-vide.png", "2-page-posee.png", "3-decoupe-en-cours.png", "4-feuille-remplie.png"}) {
        // Without a picture, captures 2 and 3 must be absent, not merely ignored.
        const bool wanted = c.picture || name[0] == '1' || name[0] == '4';
        EXPECT_EQ(QFile::exists(out(name)), wanted) << name;
        if (wanted) {
            EXPECT_EQ(image(name).size(), capture) << name;
            EXPECT_EQ(image(name).pixelColor(0, 0).alpha(), 0) << name;
        }
    }
    EXPECT_EQ(image("liste.png").size(), QSize(1200, 1696));
    const QByteArray pdf = AppRun::read(out("liste.pdf")).value_or(QByteArray());
    EXPECT_TRUE(pdf.startsWith("%PDF"));
    // The lookahead skips the "/Type /Pages" node of the page tree, so only single page objects
    // count.
    EXPECT_EQ(QString::fromLatin1(pdf).count(QRegularExpression(QStringLiteral("/Type\\s*/Page(?!s)"))), 1);

    if (!c.picture)
        return;
    // The probe's nine numbers, and the gift where they put the sheet on the last capture.
    const QJsonObject at = QJsonDocument::fromJson(AppRun::read(out("positions.json")).value_or("{}")).object();
    // QJsonObject gives its keys sorted, hence the alphabetical order here.
    EXPECT_EQ(at.keys(), (QStringList{"barreX", "barreY", "echelle", "fenetreHauteur", "fenetreLargeur", "fenetreX",
                                      "fenetreY", "feuilleX", "feuilleY"}));
    EXPECT_EQ(QSize(at["fenetreLargeur"].toInt(), at["fenetreHauteur"].toInt()) * 2, capture);
    const double scale = at["echelle"].toDouble();
    const QPointF sheet(at["feuilleX"].toDouble() - at["fenetreX"].toDouble(),
                        at["feuilleY"].toDouble() - at["fenetreY"].toDouble());
    // From sheet units to window units, then to capture pixels: with the sheet at (10, 20), a
    // scale of 0.8 and a gift at (300, 400), the point is (250, 340) in the window and (500, 680)
    // in the capture.
    const QPointF centre = (sheet + QPointF(list.items[0].center.x, list.items[0].center.y) * scale) * 2;
    // A falling snow flake may cross any one pixel: most of a small grid around the centre is the gift's red.
    const QImage last = image("4-feuille-remplie.png");
    int red = 0;
    QStringList seen;
    for (int dy = -24; dy <= 24; dy += 12) {
        for (int dx = -24; dx <= 24; dx += 12) {
            const QColor shown = last.pixelColor(centre.toPoint() + QPoint(dx, dy));
            // Adds one for a red pixel. A white flake fails on its green, and up to 5 of the 25
            // points may miss.
            red += shown.red() > 150 && shown.green() < 80;
            seen << shown.name();
        }
    }
    EXPECT_GE(red, 20) << seen.join(' ').toStdString();
}

// The third case repeats the second under French settings, so both must meet the same
// expectations.
INSTANTIATE_TEST_SUITE_P(Demo, DemoRun,
                         ::testing::Values(DemoCase{"SansImage", false, "C.UTF-8"},
                                           DemoCase{"UneImage", true, "C.UTF-8"},
                                           DemoCase{"UneImageEnFrancais", true, "fr_FR.UTF-8"}),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
