// The built application as a Wayland client of a headless weston: its sheet paints a first frame,
// and a stop signal ends it cleanly.
#include "AppRun.h"

#include "TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace {

// A headless weston listening on a socket of its own in the run's runtime folder; stopped when gone.
class Weston {
public:
    Weston(AppRun &run, const QString &program) : m_socket(QStringLiteral("hq-wayland"))
    {
        m_process.setProgram(program);
        m_process.setArguments({QStringLiteral("--backend=headless-backend.so"), QStringLiteral("--socket=") + m_socket,
                                QStringLiteral("--idle-time=0"), QStringLiteral("--no-config")});
        m_process.setProcessEnvironment(run.env);
        m_process.setStandardOutputFile(run.path("weston.log"));
        m_process.setStandardErrorFile(run.path("weston.log"), QIODevice::Append);
        m_process.start();
        m_process.waitForStarted(10000);
    }
    ~Weston()
    {
        m_process.terminate();
        if (!m_process.waitForFinished(5000)) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }
    const QString &socket() const { return m_socket; }
    bool running() const { return m_process.state() == QProcess::Running; }

private:
    QString m_socket;
    QProcess m_process;
};

TEST(WaylandSmoke, PaintsItsFirstFrameUnderWestonAndEndsCleanlyOnAStopSignal)
{
    const QString weston = QStandardPaths::findExecutable(QStringLiteral("weston"));
    if (weston.isEmpty())
        GTEST_SKIP() << "weston is not installed";
    AppRun run;
    ASSERT_TRUE(run.isValid());
    const QString runtime = run.env.value(QStringLiteral("XDG_RUNTIME_DIR"));
    Weston compositor(run, weston);
    const QString socket = QDir(runtime).filePath(compositor.socket());
    ASSERT_TRUE(TestSupport::waitUntil([&] { return QFileInfo(socket).exists() || !compositor.running(); }, 15000));
    ASSERT_TRUE(compositor.running()) << AppRun::read(run.path("weston.log")).value_or("").toStdString();
    ASSERT_TRUE(QFileInfo(socket).exists());

    // Wayland only: no X display to fall back on, and no fallback platform named.
    const QString journal = run.path("journal.txt");
    run.env.remove(QStringLiteral("DISPLAY"));
    run.env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("wayland"));
    run.env.insert(QStringLiteral("WAYLAND_DISPLAY"), compositor.socket());
    run.env.insert(QStringLiteral("HOLLYQUILL_JOURNAL"), journal);
    run.start();
    EXPECT_TRUE(AppRun::waitForText(journal, QStringLiteral("première image affichée"), 30000))
        << run.process().readAllStandardError().toStdString();
    run.process().terminate();
    EXPECT_EQ(run.finish(30000), 0) << run.process().readAllStandardError().toStdString();
}

} // namespace
