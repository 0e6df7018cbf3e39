#include "TestSupport.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

#include <cstdlib>
#include <sys/stat.h>

namespace TestSupport {

QString dataPath(const QString &name)
{
    return QStringLiteral(HOLLYQUILL_TEST_DATA "/") + name;
}

bool waitUntil(const std::function<bool()> &pred, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!pred()) {
        if (deadline.hasExpired())
            return pred();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return true;
}

std::optional<std::string> makePrivateHome(const char *prefix)
{
    std::string pattern = std::string("/tmp/") + prefix + "-XXXXXX";
    if (!::mkdtemp(pattern.data()))
        return std::nullopt;
    const auto folder = [&pattern](const char *name) {
        const std::string path = pattern + "/" + name;
        ::mkdir(path.c_str(), 0700);
        return path;
    };
    ::setenv("HOME", folder("home").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", folder("config").c_str(), 1);
    ::setenv("XDG_DATA_HOME", folder("data").c_str(), 1);
    ::setenv("XDG_CACHE_HOME", folder("cache").c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", folder("runtime").c_str(), 1);
    ::setenv("TMPDIR", folder("tmp").c_str(), 1);
    for (const char *name : {"HOLLYQUILL_JOURNAL", "HOLLYQUILL_DOSSIER", "HOLLYQUILL_NUAGE", "HOLLYQUILL_DEMO",
                             "HOLLYQUILL_POSITIONS"})
        ::unsetenv(name);
    return pattern;
}

} // namespace TestSupport
