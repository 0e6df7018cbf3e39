/*
 * Opens the real Qt save dialog and answers it from a timer. Asking blocks until the dialog
 * closes, so a test arms answerDialog() first and then calls ask() or a save; the timer fires
 * inside the dialog's own event loop, notes what it shows and types a path or cancels. With that
 * the tests check the proposed name and type, the reuse of one dialog and the folder it starts in.
 */
#include "Export/SaveChooser.h"

#include "ExporterFixture.h"

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QPointer>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// What the dialog showed before it was answered. The QPointer turns null if the dialog is
// destroyed, which lets a test tell reuse from a new dialog.
struct Seen {
    QString title, accept, suffix, name;
    QStringList filters;
    QString folder;
    QPointer<QFileDialog> dialog;
};

// Reads the dialog once it is up, then answers it: with a path typed in, or cancelled.
void answerDialog(Seen &seen, const std::optional<QString> &path)
{
    auto *poll = new QTimer;
    poll->setInterval(1);
    // seen is held by reference and filled later, so it has to outlive the answer; path is copied.
    QObject::connect(poll, &QTimer::timeout, [poll, &seen, path] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        // Deleted later and not at once, because this code runs inside the timer's own signal.
        poll->deleteLater();
        // The object name belongs to Qt's own dialog; a native one has no such child to find.
        auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        // Noted before the answer, as typing the path replaces the proposed name.
        seen = {dialog->windowTitle(), dialog->labelText(QFileDialog::Accept), dialog->defaultSuffix(),
                name->text(), dialog->nameFilters(), dialog->directory().canonicalPath(), dialog};
        if (!path) {
            dialog->reject();
            return;
        }
        name->setText(*path);
        // QFileDialog declares accept() as protected, so it is called by name through the
        // meta-object.
        QMetaObject::invokeMethod(dialog, "accept");
    });
    poll->start();
}

} // namespace

TEST(DialogSaveChooser, ProposesTheNameAndGivesTheChosenPath)
{
    QTemporaryDir folder;
    DialogSaveChooser chooser;
    Seen seen;
    // Typed without a suffix on purpose: the dialog's default suffix has to add ".pdf".
    answerDialog(seen, folder.filePath(QStringLiteral("ma liste")));
    const std::optional<QString> chosen = chooser.ask(QStringLiteral("Ma liste.pdf"), QStringLiteral("pdf"));
    EXPECT_EQ(seen.title, QStringLiteral("Où veux-tu ranger ta liste ?"));
    EXPECT_EQ(seen.accept, QStringLiteral("Enregistrer"));
    EXPECT_EQ(seen.suffix, QStringLiteral("pdf"));
    EXPECT_EQ(seen.name, QStringLiteral("Ma liste.pdf"));
    EXPECT_EQ(seen.filters, QStringList{QStringLiteral("PDF (*.pdf)")});
    EXPECT_EQ(chosen, folder.filePath(QStringLiteral("ma liste.pdf")));

    // Asked again, the same dialog (making one takes a frame) with this export's name and type.
    const QPointer<QFileDialog> first = seen.dialog;
    ASSERT_TRUE(first) << "the dialog went with its answer";
    answerDialog(seen, std::nullopt);
    EXPECT_EQ(chooser.ask(QStringLiteral("Ma liste.png"), QStringLiteral("png")), std::nullopt);
    EXPECT_EQ(seen.dialog, first);
    EXPECT_EQ(seen.suffix, QStringLiteral("png"));
    EXPECT_EQ(seen.name, QStringLiteral("Ma liste.png"));
    EXPECT_EQ(seen.filters, QStringList{QStringLiteral("PNG (*.png)")});
    // The second question was cancelled, yet it already started in the folder chosen the first
    // time.
    EXPECT_EQ(seen.folder, QDir(folder.path()).canonicalPath());
}

namespace {

QString canonical(const QString &folder)
{
    // Resolves symbolic links, so that two spellings of one folder compare equal.
    return QDir(folder).canonicalPath();
}

} // namespace

TEST_F(ExporterFixture, BothSaveDialogsStartInTheLastExportsFolderAtFirstInPictures)
{
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    ASSERT_TRUE(QDir().mkpath(pictures));
    Exporter::Parts withDialogs = parts();
    withDialogs.saveChooser = std::make_shared<DialogSaveChooser>(); // Qt's own dialog, as the application has it
    Exporter dialogs(withDialogs);
    Seen seen;

    answerDialog(seen, outPath(QStringLiteral("liste.png")));
    dialogs.savePNG();
    finish(dialogs);
    EXPECT_EQ(seen.folder, canonical(pictures));
    EXPECT_TRUE(QFile::exists(outPath(QStringLiteral("liste.png"))));

    // The PNG was saved in the test's folder, so the PDF dialog has to start there: the two kinds
    // of export share one memory.
    answerDialog(seen, outPath(QStringLiteral("liste.pdf")));
    dialogs.savePDF();
    finish(dialogs);
    EXPECT_EQ(seen.folder, canonical(out.path()));
    // Cancelled, so no export starts and there is nothing to finish.
    answerDialog(seen, std::nullopt);
    dialogs.savePNG();
    EXPECT_EQ(seen.folder, canonical(out.path()));
}

TEST(DialogSaveChooser, FallsBackToPicturesThenHome)
{
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    ASSERT_TRUE(QDir().mkpath(pictures));
    DialogSaveChooser chooser;
    Seen seen;
    {
        // The block ends the folder's life: it is deleted at the closing brace while the chooser
        // still remembers it.
        QTemporaryDir gone;
        answerDialog(seen, gone.filePath(QStringLiteral("liste.png")));
        chooser.ask(QStringLiteral("liste.png"), QStringLiteral("png"));
        EXPECT_EQ(chooser.startFolder(), gone.path());
    }
    // The last folder was removed since: the pictures folder, and without it the home folder.
    EXPECT_EQ(chooser.startFolder(), pictures);
    ASSERT_TRUE(QDir(pictures).removeRecursively());
    answerDialog(seen, std::nullopt);
    chooser.ask(QStringLiteral("liste.png"), QStringLiteral("png"));
    EXPECT_EQ(seen.folder, canonical(QDir::homePath()));
    // Put back for the tests that run after this one.
    ASSERT_TRUE(QDir().mkpath(pictures));
}
