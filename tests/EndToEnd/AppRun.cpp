/*
 * Runs the built program as a separate process with its own home folders and a dead proxy, and
 * gives the tests its exit code, its output and the files it writes. The constructor prepares
 * folders and environment; env can still be changed until start() hands it to the process.
 * finish() waits for the end, while stdoutLines() and waitForText() can also look on as the
 * program runs.
 */
#include "AppRun.h"

#include "TestSupport.h"

#include <QFile>
#include <QImage>
#include <QPainter>

AppRun::AppRun()
    : m_root(QStringLiteral("/tmp/hq-e2e-XXXXXX"))
{
    env = QProcessEnvironment::systemEnvironment();
    // keys() returns its own list, so removing entries doesn't upset the loop.
    for (const QString &name : env.keys()) {
        if (name.startsWith(QLatin1String("HOLLYQUILL_")) || name.startsWith(QLatin1String("XDG_")))
            env.remove(name);
    }
    const QStringList folders{"home", "config", "data", "cache", "run", "tmp", "dossier", "sortie"};
    for (const QString &folder : folders)
        QDir().mkpath(path(folder));
    QFile::setPermissions(path("run"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    env.insert("HOME", path("home"));
    env.insert("XDG_CONFIG_HOME", path("config"));
    env.insert("XDG_DATA_HOME", path("data"));
    env.insert("XDG_CACHE_HOME", path("cache"));
    env.insert("XDG_RUNTIME_DIR", path("run"));
    env.insert("TMPDIR", path("tmp"));
    // The XDG base directory specification wants the runtime folder open to its owner alone, mode
    // 0700.
    QFile::setPermissions(m_runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    env.insert("XDG_RUNTIME_DIR", m_runtime.path());
    env.insert("HOLLYQUILL_DOSSIER", dossier());
    env.insert("QT_QPA_PLATFORM", "offscreen");
    // Nothing leaves the machine: any proxy the session may name is a closed local port.
    for (const char *proxy : {"http_proxy", "https_proxy", "HTTP_PROXY", "HTTPS_PROXY", "all_proxy"})
        env.insert(proxy, "http://127.0.0.1:9");
    // These name hosts that bypass the proxy, so keeping them would open a way round the closed
    // port.
    env.remove("no_proxy");
    env.remove("NO_PROXY");
    m_process.setProgram(QStringLiteral(HOLLYQUILL_BINARY));
    m_process.setProcessChannelMode(QProcess::SeparateChannels);
    QObject::connect(&m_process, &QProcess::readyReadStandardOutput,
                     [this] { m_stdout += m_process.readAllStandardOutput(); });
}

void AppRun::start(const QStringList &arguments)
{
    m_process.setWorkingDirectory(path("home"));
    m_process.setProcessEnvironment(env);
    m_process.setArguments(arguments);
    m_process.start();
    m_process.waitForStarted(10000);
}

// No value means a timeout, after which the program is killed, or a crash.
std::optional<int> AppRun::finish(int timeoutMs)
{
    if (m_process.state() != QProcess::NotRunning && !m_process.waitForFinished(timeoutMs)) {
        m_process.kill();
        m_process.waitForFinished(5000);
        return std::nullopt;
    }
    m_stdout += m_process.readAllStandardOutput();
    if (m_process.exitStatus() != QProcess::NormalExit)
        return std::nullopt;
    return m_process.exitCode();
}

QStringList AppRun::stdoutLines()
{
    m_stdout += m_process.readAllStandardOutput();
    // Decoded afresh from all bytes so far, so a character split between two reads comes out
    // whole. The last line may be unfinished while the program runs.
    return QString::fromUtf8(m_stdout).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

std::optional<QByteArray> AppRun::read(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

bool AppRun::waitForText(const QString &path, const QString &text, int timeoutMs)
{
    // A file that can't be opened yet counts as empty, so the wait also covers its creation.
    return TestSupport::waitUntil(
        [&] { return QString::fromUtf8(read(path).value_or(QByteArray())).contains(text); }, timeoutMs);
}

QString AppRun::makePicture(const QString &folder)
{
    QImage image(400, 300, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(200, 30, 40));
    painter.drawEllipse(QRectF(100, 60, 200, 180));
    painter.end();
    QDir().mkpath(folder);
    const QString path = QDir(folder).filePath(QStringLiteral("Velo__49 €.png"));
    // An empty string tells the caller that the picture could not be saved.
    return image.save(path) ? path : QString();
}
