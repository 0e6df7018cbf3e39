// "Ajouter une image…" (Ctrl+O) on the real sheet window: the picture chooser as a person sees it.
#include "LaunchedFixture.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QListView>
#include <QStandardPaths>
#include <QTimer>
#include <QTreeView>

#include <functional>

namespace {

// Readable in a failure message.
std::string text(const QString &folder)
{
    return folder.toStdString();
}

std::string text(const QStringList &names)
{
    return names.join(QLatin1Char(' ')).toStdString();
}

struct Seen {
    QString filter;      // the selected name filter
    QStringList filters; // all of them, in order
    QString folder;      // where it opened
    QStringList shown;   // the files listed there under the selected filter
};

QString canonical(const QString &folder)
{
    return QDir(folder).canonicalPath();
}

void writePicture(const QString &path, const char *format)
{
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    ASSERT_TRUE(image.save(path, format)) << path.toStdString();
}

struct PictureChooser : Launched {
    QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);

    void SetUp() override
    {
        Launched::SetUp();
        ASSERT_TRUE(QDir(pictures).removeRecursively());
    }
    void TearDown() override
    {
        if (app) { // a chosen picture is cut out before the application goes
            EXPECT_TRUE(TestSupport::waitUntil([this] { return store().busyCount() == 0; }, 10000));
        }
        Launched::TearDown();
        QDir(pictures).removeRecursively();
    }

    // Opens the chooser with its key and reads it, with the files it lists once there are `listed` of
    // them (or a second has passed); looks at it; then chooses chosen, or cancels.
    Seen choose(const std::optional<QString> &chosen, int listed = 0,
                const std::function<void(QFileDialog &)> &look = {})
    {
        Seen seen;
        bool answered = false;
        window()->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window()));
        QTimer once; // gone with this call, whether or not a chooser came
        once.setSingleShot(true);
        QObject::connect(&once, &QTimer::timeout, [&] {
            auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            answered = true;
            ASSERT_TRUE(dialog);
            auto *list = dialog->findChild<QListView *>(QStringLiteral("listView"));
            ASSERT_TRUE(list);
            seen.filter = dialog->selectedNameFilter();
            seen.filters = dialog->nameFilters();
            seen.folder = canonical(dialog->directory().absolutePath());
            // The folder is read on Qt's own thread.
            TestSupport::waitUntil([&] { return list->model()->rowCount(list->rootIndex()) >= listed; }, 1000);
            for (int row = 0; row < list->model()->rowCount(list->rootIndex()); ++row)
                seen.shown << list->model()->index(row, 0, list->rootIndex()).data().toString();
            seen.shown.sort();
            if (look)
                look(*dialog);
            if (!chosen) {
                dialog->reject();
                return;
            }
            // Typed in, as a person may.
            dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->setText(*chosen);
            QMetaObject::invokeMethod(dialog, "accept");
        });
        once.start(0);
        QTest::keyClick(window(), Qt::Key_O, Qt::ControlModifier);
        EXPECT_TRUE(answered) << "no chooser came";
        return seen;
    }
};

TEST_F(PictureChooser, OpensInPicturesOnEveryPictureTypeTheApplicationReads)
{
    ASSERT_TRUE(QDir().mkpath(pictures));
    const char *const photos[][2] = {
        {"luge.jpg", "JPEG"}, {"robot.png", "PNG"}, {"APPAREIL.JPG", "JPEG"}, {"ours.webp", "WEBP"},
        {"poupee.bmp", "BMP"}, {"velo.tiff", "TIFF"},
    };
    for (const auto &[name, format] : photos)
        writePicture(QDir(pictures).filePath(QString::fromLatin1(name)), format);
    QFile notes(QDir(pictures).filePath(QStringLiteral("notes.txt")));
    ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
    notes.write("pas une image");
    notes.close();
    launch({{QStringLiteral("tutoVu"), true}});

    const QStringList pictureFiles{QStringLiteral("APPAREIL.JPG"), QStringLiteral("luge.jpg"),
                                   QStringLiteral("ours.webp"),    QStringLiteral("poupee.bmp"),
                                   QStringLiteral("robot.png"),    QStringLiteral("velo.tiff")};
    const Seen seen = choose(std::nullopt, int(pictureFiles.size()));
    EXPECT_EQ(text(seen.folder), text(canonical(pictures)));
    ASSERT_FALSE(seen.filters.isEmpty());
    EXPECT_EQ(text(seen.filter), text(seen.filters.first())) << "the first filter is the one selected";
    for (const char *pattern : {"*.jpg", "*.jpeg", "*.png", "*.webp", "*.gif", "*.bmp", "*.tiff", "*.heic", "*.avif"})
        EXPECT_TRUE(seen.filter.contains(QString::fromLatin1(pattern))) << pattern << " in " << seen.filter.toStdString();
    EXPECT_TRUE(seen.filter.startsWith(QStringLiteral("Toutes les images ("))) << seen.filter.toStdString();
    EXPECT_GT(seen.filters.size(), 1) << "one entry per type follows";
    EXPECT_EQ(text(seen.shown), text(pictureFiles));
}

TEST_F(PictureChooser, OpensWhereThePersonLastChosePicturesAtFirstInPicturesElseHome)
{
    QTemporaryDir photos;
    const QString luge = photos.filePath(QStringLiteral("luge.png"));
    writePicture(luge, "PNG");
    launch({{QStringLiteral("tutoVu"), true}});

    // No pictures folder yet: the home folder.
    EXPECT_EQ(text(choose(std::nullopt).folder), text(canonical(QDir::homePath())));
    ASSERT_TRUE(QDir().mkpath(pictures));
    EXPECT_EQ(text(choose(std::nullopt).folder), text(canonical(pictures)));
    choose(luge);
    ASSERT_TRUE(TestSupport::waitUntil([this] { return store().busyCount() == 0; }, 10000));
    EXPECT_EQ(store().list().items.size(), 1u) << "the chosen picture is cut out";
    // Where pictures were chosen, not where the chooser was only looked into and cancelled.
    EXPECT_EQ(text(choose(std::nullopt).folder), text(canonical(photos.path())));

    // The next run remembers it too, and goes back to the pictures once that folder is gone.
    app.reset();
    services.reset();
    launch();
    EXPECT_EQ(text(choose(std::nullopt).folder), text(canonical(photos.path())));
    ASSERT_TRUE(photos.remove());
    EXPECT_EQ(text(choose(std::nullopt).folder), text(canonical(pictures)));
}

// The chooser's details show whole: each file's name, size, type and date fit their columns.
TEST_F(PictureChooser, ItsColumnsShowWholeNamesTypesAndDates)
{
    ASSERT_TRUE(QDir().mkpath(pictures));
    const QStringList names{QStringLiteral("ballon-rouge-du-marché-de-noël.png"), QStringLiteral("image.PNG"),
                            QStringLiteral("luge.jpeg")};
    for (const QString &name : names)
        writePicture(QDir(pictures).filePath(name), name.endsWith(QStringLiteral("png"), Qt::CaseInsensitive)
                                                        ? "PNG"
                                                        : "JPEG");
    launch({{QStringLiteral("tutoVu"), true}});
    choose(std::nullopt, int(names.size()), [&](QFileDialog &dialog) {
        ASSERT_EQ(dialog.viewMode(), QFileDialog::Detail);
        QAbstractItemView *details = dialog.findChild<QTreeView *>(QStringLiteral("treeView"));
        ASSERT_TRUE(details);
        ASSERT_TRUE(details->isVisible());
        QCoreApplication::processEvents();
        const QHeaderView *header = static_cast<QTreeView *>(details)->header();
        for (int column = 0; column < header->count(); ++column) {
            if (header->isSectionHidden(column))
                continue;
            const QString title = details->model()->headerData(column, Qt::Horizontal).toString();
            EXPECT_GE(header->sectionSize(column), details->sizeHintForColumn(column))
                << title.toStdString() << " is cut short";
            EXPECT_GE(header->sectionSize(column), header->sectionSizeHint(column)) << title.toStdString();
        }
    });
}

} // namespace
