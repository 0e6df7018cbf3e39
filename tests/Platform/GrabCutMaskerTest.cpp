#include "Platform/GrabCutMasker.h"
#include "Platform/GrabCutReach.h"

#include "Outlines.h"
#include "Scenes.h"

#include <QtConcurrent/QtConcurrentMap>
#include <gtest/gtest.h>
#include <numeric>
#include <opencv2/imgproc.hpp>

using Scenes::Background;

namespace {

QImage redrawn(const QImage &picture)
{
    return picture.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
}

double share(const SubjectMasker::Mask &mask)
{
    const auto inside =
        std::count_if(mask.bytes.begin(), mask.bytes.end(), [](std::uint8_t b) { return b != 0; });
    return static_cast<double>(inside) / static_cast<double>(mask.bytes.size());
}

} // namespace

TEST(GrabCutMasker, LiftsAnimalsOutOfBusySurroundings)
{
    // Leaves, snow and bushes, a blurred garden: no plain border, the animal well inside the frame.
    const char *const names[] = {"bear", "robin", "squirrel"};
    const GrabCutMasker masker;
    for (const char *name : names) {
        const QImage photo(QStringLiteral(HOLLYQUILL_PHOTOS "/%1.jpg").arg(QLatin1String(name)));
        ASSERT_FALSE(photo.isNull()) << name;
        const auto mask = masker.mask(redrawn(photo));
        ASSERT_TRUE(mask) << name;
        EXPECT_LT(share(*mask), 0.4) << name;
        EXPECT_GE(Outlines::keptByCut(mask, Outlines::outlined(QLatin1String(name), photo.size())), 0.98) << name;
    }
}

TEST(GrabCutMasker, FindsTheSubject)
{
    struct Case {
        const char *name;
        Background background;
        int width, height;
        std::uint64_t seed;
        double toyShare = 0.45;
    };
    const Case cases[] = {
        {"plain background", Background::plain, 1000, 667, 1},
        {"plain background, portrait", Background::plain, 600, 900, 2},
        {"textured background", Background::textured, 1000, 667, 3},
        {"textured background, small", Background::textured, 240, 160, 4},
        {"gingham tablecloth", Background::gingham, 1000, 667, 5},
        {"gingham tablecloth, portrait", Background::gingham, 500, 700, 6},
        {"textured background, small toy", Background::textured, 1200, 800, 7, 0.25},
        {"gingham tablecloth, small toy", Background::gingham, 1200, 800, 8, 0.25},
    };
    const GrabCutMasker masker;
    for (const Case &c : cases) {
        const Scenes::Scene scene = Scenes::make(c.background, c.width, c.height, c.seed, c.toyShare);
        const auto mask = masker.mask(redrawn(scene.picture));
        ASSERT_TRUE(mask) << c.name;
        EXPECT_LE(std::max(mask->width, mask->height), 320) << c.name;
        EXPECT_EQ(mask->bytes.size(), static_cast<size_t>(mask->width * mask->height)) << c.name;
        EXPECT_NEAR(mask->width / static_cast<double>(mask->height), c.width / static_cast<double>(c.height),
                    0.02);

        const double truth = Scenes::truthShare(scene.truth);
        EXPECT_NEAR(share(*mask), truth, 0.15 * truth) << c.name;
        EXPECT_GE(Scenes::intersectionOverUnion(mask->bytes, mask->width, mask->height, scene.truth), 0.85)
            << c.name;
    }
}

TEST(GrabCutMasker, SubjectTouchingTheEdge)
{
    // The toy cut off by the bottom edge: the border is still mostly the paper.
    Scenes::Scene scene = Scenes::make(Background::plain, 800, 600, 5);
    const QImage picture = scene.picture.copy(0, 0, 800, 480);
    const QImage truth = scene.truth.copy(0, 0, 800, 480);
    const auto mask = GrabCutMasker().mask(redrawn(picture));
    ASSERT_TRUE(mask);
    EXPECT_GE(Scenes::intersectionOverUnion(mask->bytes, mask->width, mask->height, truth), 0.85);
}

TEST(GrabCutMasker, CloseUpOnABusyBackgroundIsKeptWhole)
{
    // The toy larger than the picture: cut by the frame, or only its windows stand out.
    struct Case {
        const char *name;
        Background background;
        double toyShare;
    };
    const Case cases[] = {
        {"wood, toy running off the sides", Background::textured, 1.3},
        {"gingham, toy running off the sides", Background::gingham, 1.3},
        {"wood, toy filling the picture", Background::textured, 1.8},
        {"gingham, toy filling the picture", Background::gingham, 1.8},
    };
    const GrabCutMasker masker;
    for (const Case &c : cases) {
        const Scenes::Scene scene = Scenes::make(c.background, 1200, 800, 3, c.toyShare);
        EXPECT_GE(Outlines::keptByCut(masker.mask(redrawn(scene.picture)), scene.truth), 0.97) << c.name;
    }
}

TEST(GrabCutMasker, NothingToFind)
{
    auto uniform = [](QColor colour, int noise) {
        QImage image(500, 400, QImage::Format_RGB32);
        image.fill(colour);
        if (noise)
            Scenes::addNoise(image, noise, 9);
        return image;
    };
    struct Case {
        const char *name;
        QImage picture;
    };
    const Case cases[] = {
        {"white", uniform(Qt::white, 0)},
        {"grey with noise", uniform(QColor(128, 128, 128), 6)},
        {"black", uniform(Qt::black, 0)},
        {"fully transparent",
         [] {
             QImage image(300, 200, QImage::Format_ARGB32_Premultiplied);
             image.fill(Qt::transparent);
             return image;
         }()},
        {"tiny", uniform(Qt::red, 0).scaled(6, 6)},
        {"busy coloured noise", Scenes::busy(Scenes::Busy::noise, 256)},
        {"busy confetti", Scenes::busy(Scenes::Busy::confetti, 256)},
        {"busy hedge of leaves", Scenes::busy(Scenes::Busy::leaves, 256)},
        {"null", QImage()},
    };
    const GrabCutMasker masker;
    for (const Case &c : cases)
        EXPECT_FALSE(masker.mask(c.picture.isNull() ? c.picture : redrawn(c.picture))) << c.name;
}

TEST(GrabCutMasker, SameMaskOnEveryThread)
{
    const QImage picture = redrawn(Scenes::make(Background::textured, 600, 400, 6).picture);
    const GrabCutMasker masker;
    const auto alone = masker.mask(picture);
    ASSERT_TRUE(alone);
    const QList<int> runs{0, 1, 2, 3, 4, 5};
    const QList<std::optional<SubjectMasker::Mask>> masks =
        QtConcurrent::blockingMapped(runs, [&](int) { return masker.mask(picture); });
    for (const auto &mask : masks)
        EXPECT_EQ(mask, alone);
}

TEST(GrabCutMasker, SameMaskForTheSamePhotograph)
{
    // Busy photographs through each way of the busy border: the inset rectangle's cut taken at once
    // (motorcycle), after the cue maps (robin), a cut from the cue (squirrel); masked one after the
    // other, then mixed on several threads.
    const QStringList names{"motorcycle", "robin", "squirrel"};
    QList<QImage> photos;
    for (const QString &name : names) {
        photos << redrawn(QImage(QStringLiteral(HOLLYQUILL_PHOTOS "/%1.jpg").arg(name)));
        ASSERT_FALSE(photos.back().isNull()) << name.toStdString();
    }
    const GrabCutMasker masker;
    QList<std::optional<SubjectMasker::Mask>> alone;
    for (const QImage &photo : photos) {
        alone << masker.mask(photo);
        ASSERT_TRUE(alone.back());
    }
    const QList<int> runs{0, 1, 2, 2, 1, 0, 1, 2, 0};
    const QList<std::optional<SubjectMasker::Mask>> mixed =
        QtConcurrent::blockingMapped(runs, [&](int i) { return masker.mask(photos[i]); });
    for (qsizetype k = 0; k < runs.size(); ++k)
        EXPECT_EQ(mixed[k], alone[runs[k]]) << names[runs[k]].toStdString();
}

TEST(GrabCutMasker, CutFromTheCueAloneKeepsTheWholeAnimal)
{
    // Cut from the subject cue, the inset rectangle's cut finding nothing: the squirrel is lifted whole;
    // the dragon's tail, as grey as the rock, would be cut off, so its picture keeps the rectangle.
    const char *const names[] = {"squirrel", "komodo"};
    const GrabCutMasker masker;
    for (const char *name : names) {
        const QImage photo(QStringLiteral(HOLLYQUILL_PHOTOS "/%1.jpg").arg(QLatin1String(name)));
        ASSERT_FALSE(photo.isNull()) << name;
        const QImage truth = Outlines::outlined(QLatin1String(name), photo.size());
        EXPECT_GE(Outlines::keptByCut(masker.mask(redrawn(photo)), truth), 0.98) << name;
    }
}

TEST(GrabCutReach, LikelySubjectByTheCutsColourModels)
{
    // GrabCut's models from a red disc on green grass; then a picture of patches of each colour.
    cv::Mat picture(120, 160, CV_8UC3, cv::Scalar(60, 140, 50));
    cv::circle(picture, {80, 60}, 30, cv::Scalar(200, 40, 40), cv::FILLED);
    cv::Mat noise(picture.size(), CV_8UC3);
    cv::randu(noise, cv::Scalar::all(0), cv::Scalar::all(12));
    picture = picture + noise - cv::Scalar::all(6); // some texture on both
    cv::Mat labels, bgModel, fgModel;
    cv::grabCut(picture, labels, cv::Rect(40, 20, 80, 80), bgModel, fgModel, 1, cv::GC_INIT_WITH_RECT);

    cv::Mat patches(40, 120, CV_8UC3, cv::Scalar(58, 142, 52)); // grass
    patches(cv::Rect(10, 10, 20, 20)).setTo(cv::Scalar(198, 42, 38)); // the disc's red
    patches(cv::Rect(50, 10, 20, 20)).setTo(cv::Scalar(62, 138, 48)); // grass again
    const cv::Mat likely = GrabCutReach::likelySubject(patches, fgModel, bgModel);
    EXPECT_EQ(likely.at<uchar>(20, 20), 255);
    EXPECT_EQ(likely.at<uchar>(20, 60), 0);
    EXPECT_EQ(likely.at<uchar>(35, 100), 0);

    struct Case {
        const char *name;
        cv::Mat fg, bg;
    };
    const Case unusable[] = {
        {"no models", cv::Mat(), cv::Mat()},
        {"models of another size", cv::Mat::ones(1, 13, CV_64FC1), bgModel},
        {"models of floats", [&] { cv::Mat f; fgModel.convertTo(f, CV_32F); return f; }(), bgModel},
    };
    for (const Case &c : unusable)
        EXPECT_EQ(cv::countNonZero(GrabCutReach::likelySubject(patches, c.fg, c.bg)), 0) << c.name;
}

TEST(GrabCutReach, PartsBeyondTheCut)
{
    // A subject 100 × 70 in a 320 × 200 picture; the likely subject is the subject and one more shape.
    // The scissors' least reach is 1.5 % of 320 pixels: 5 pixels around the subject's hull; a part
    // within 3 % of the longer side (10 pixels) of an edge runs off the picture.
    const cv::Rect body(100, 50, 100, 70);
    struct Case {
        const char *name;
        cv::Rect more;
        int beyond; // pixels of the more shape returned
    };
    const Case cases[] = {
        {"a leg below the body", {140, 120, 10, 50}, 10 * 45},
        {"a nose above it", {145, 20, 8, 30}, 8 * 25},
        {"a leg within the scissors' reach", {140, 120, 10, 5}, 0},
        {"a branch running off the picture", {140, 120, 10, 80}, 0},
        {"a leg ending near the edge", {140, 120, 10, 75}, 0},
        {"a shape of its own, apart", {20, 150, 30, 30}, 0},
        {"a speck", {140, 120, 2, 8}, 0},
    };
    for (const Case &c : cases) {
        cv::Mat subject = cv::Mat::zeros(200, 320, CV_8UC1), likely = subject.clone();
        subject(body).setTo(255);
        likely(body).setTo(255);
        likely(c.more).setTo(255);
        const cv::Mat beyond = GrabCutReach::beyondCut(likely, subject);
        EXPECT_EQ(cv::countNonZero(beyond), c.beyond) << c.name;
        EXPECT_EQ(cv::countNonZero(beyond & ~likely), 0) << c.name;
    }
}

TEST(GrabCutReach, WidenedToTheWholeSubjectOrNone)
{
    // The same body; the likely subject carries on beyond the cut in a leg, or through a thin line into
    // a patch larger than a part the cut could have missed.
    const cv::Rect body(100, 50, 100, 70);
    struct Case {
        const char *name;
        std::vector<cv::Rect> more;
        std::optional<int> widenedBy; // pixels added; none when refused
    };
    const Case cases[] = {
        {"nothing beyond", {}, 0},
        {"a leg", {{140, 120, 10, 50}}, 10 * 45},
        {"two legs and a tail", {{110, 120, 8, 40}, {180, 120, 8, 40}, {200, 60, 40, 6}}, 2 * 8 * 35 + 35 * 6},
        {"a line into a large patch", {{148, 120, 2, 20}, {110, 140, 80, 40}}, std::nullopt},
    };
    for (const Case &c : cases) {
        cv::Mat subject = cv::Mat::zeros(200, 320, CV_8UC1), likely = subject.clone();
        subject(body).setTo(255);
        likely(body).setTo(255);
        for (const cv::Rect &r : c.more)
            likely(r).setTo(255);
        const std::optional<cv::Mat> whole = GrabCutReach::widened(likely, subject);
        ASSERT_EQ(whole.has_value(), c.widenedBy.has_value()) << c.name;
        if (whole) {
            EXPECT_EQ(cv::countNonZero(*whole & ~subject), *c.widenedBy) << c.name;
            EXPECT_EQ(cv::countNonZero(subject & ~*whole), 0) << c.name;
        }
    }
}
