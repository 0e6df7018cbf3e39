#include "Export/SaveChooser.h"

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

struct Seen {
    QString title, accept, suffix, name;
    QStringList filters;
};

// Reads the dialog once it is up, then answers it: with a path typed in, or cancelled.
void answerDialog(Seen &seen, const std::optional<QString> &path)
{
    QTimer::singleShot(0, [&seen, path] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        ASSERT_TRUE(dialog);
        seen = {dialog->windowTitle(), dialog->labelText(QFileDialog::Accept), dialog->defaultSuffix(),
                dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->text(), dialog->nameFilters()};
        if (!path) {
            dialog->reject();
            return;
        }
        dialog->selectFile(*path);
        QMetaObject::invokeMethod(dialog, "accept");
    });
}

} // namespace

TEST(DialogSaveChooser, ProposesTheNameAndGivesTheChosenPath)
{
    QTemporaryDir folder;
    DialogSaveChooser chooser;
    Seen seen;
    answerDialog(seen, folder.filePath(QStringLiteral("ma liste")));
    const std::optional<QString> chosen = chooser.ask(QStringLiteral("Ma liste.pdf"), QStringLiteral("pdf"));
    EXPECT_EQ(seen.title, QStringLiteral("Où veux-tu ranger ta liste ?"));
    EXPECT_EQ(seen.accept, QStringLiteral("Enregistrer"));
    EXPECT_EQ(seen.suffix, QStringLiteral("pdf"));
    EXPECT_EQ(seen.name, QStringLiteral("Ma liste.pdf"));
    EXPECT_EQ(seen.filters, QStringList{QStringLiteral("PDF (*.pdf)")});
    EXPECT_EQ(chosen, folder.filePath(QStringLiteral("ma liste.pdf")));

    answerDialog(seen, std::nullopt);
    EXPECT_EQ(chooser.ask(QStringLiteral("Ma liste.png"), QStringLiteral("png")), std::nullopt);
}
