// The start-up in a process of its own, with the journal on (tests/helpers/JournalChild.cpp).
#include "JournalRun.h"

#include <QDir>
#include <QDirIterator>
#include <gtest/gtest.h>

namespace {

using JournalTesting::ChildRun;
using JournalTesting::Entry;
using JournalTesting::JournalRun;

// Sets an environment variable for the child's run and puts the old value back.
struct EnvFor {
    QByteArray name;
    std::optional<QByteArray> old;
    EnvFor(const char *n, const QString &value) : name(n)
    {
        if (qEnvironmentVariableIsSet(n))
            old = qgetenv(n);
        qputenv(n, QFile::encodeName(value));
    }
    ~EnvFor()
    {
        if (old)
            qputenv(name.constData(), *old);
        else
            qunsetenv(name.constData());
    }
};

struct LaunchRun : JournalRun {
    QTemporaryDir dossier;
    QTemporaryDir config;
    QTemporaryDir demo;

    ChildRun launch(bool withDemo)
    {
        EnvFor folder("HOLLYQUILL_DOSSIER", dossier.path());
        EnvFor settings("XDG_CONFIG_HOME", config.path());
        std::optional<EnvFor> demoFolder;
        if (withDemo)
            demoFolder.emplace("HOLLYQUILL_DEMO", demo.path());
        return run(QStringLiteral("lancement"));
    }
    // Everything the child wrote into its settings files.
    QString settingsText() const
    {
        QString all;
        QDirIterator it(config.path(), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile file(it.next());
            if (file.open(QIODevice::ReadOnly))
                all += QString::fromUtf8(file.readAll());
        }
        return all;
    }
};

TEST_F(LaunchRun, TheJournalOpensWithTheLaunchAndDescribesTheViewsAboutThreeSecondsLater)
{
    const ChildRun result = launch(false);
    ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
    const QList<Entry> found = entries();
    ASSERT_FALSE(found.isEmpty());
    EXPECT_EQ(found.first().message, QStringLiteral("lancement de l'app"));
    const auto views = std::find_if(found.begin(), found.end(), [](const Entry &entry) {
        return entry.message.startsWith(QStringLiteral("vues de la fenêtre (au lancement) :\n"));
    });
    ASSERT_NE(views, found.end());
    EXPECT_TRUE(views->message.contains(QStringLiteral("RootView"))) << views->message.toStdString();
    // A coarse timer may fire a little early.
    EXPECT_GE(views->time - found.first().time, 2.8);
    // A first launch on an empty sheet: the tour is marked seen and shows by itself.
    EXPECT_TRUE(result.out.contains(QStringLiteral("tutoriel vu 1 montré 1"))) << result.out.toStdString();
    EXPECT_TRUE(settingsText().contains(QStringLiteral("tutoVu=true")));
}

TEST_F(LaunchRun, ADemonstrationNeverAsksForTheTour)
{
    const ChildRun result = launch(true);
    ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
    EXPECT_TRUE(result.out.contains(QStringLiteral("tutoriel vu 0 montré 0"))) << result.out.toStdString();
    EXPECT_FALSE(settingsText().contains(QStringLiteral("tutoVu")));
}

} // namespace
