// Shared main of every test program: a private home, an offscreen application object.
#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <sys/stat.h>

namespace {

std::string makeFolder(const std::string &root, const char *name)
{
    const std::string path = root + "/" + name;
    ::mkdir(path.c_str(), 0700);
    return path;
}

} // namespace

int main(int argc, char **argv)
{
    // No test may touch the real home: everything points into a fresh folder.
    char pattern[] = "/tmp/hollyquill-test-XXXXXX";
    const char *root = ::mkdtemp(pattern);
    if (!root)
        return 2;
    const std::string r(root);
    ::setenv("HOME", makeFolder(r, "home").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", makeFolder(r, "config").c_str(), 1);
    ::setenv("XDG_DATA_HOME", makeFolder(r, "data").c_str(), 1);
    ::setenv("XDG_CACHE_HOME", makeFolder(r, "cache").c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", makeFolder(r, "runtime").c_str(), 1);
    ::setenv("TMPDIR", makeFolder(r, "tmp").c_str(), 1);
    ::unsetenv("HOLLYQUILL_JOURNAL");
    ::unsetenv("HOLLYQUILL_DOSSIER");
    ::unsetenv("HOLLYQUILL_NUAGE");
    ::unsetenv("HOLLYQUILL_DEMO");
    ::unsetenv("HOLLYQUILL_POSITIONS");
    if (!std::getenv("QT_QPA_PLATFORM"))
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);

    ::testing::InitGoogleTest(&argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Hollyquill"));
    QCoreApplication::setApplicationName(QStringLiteral("Hollyquill"));
    QApplication app(argc, argv);
    const int result = RUN_ALL_TESTS();
    QDir(QString::fromStdString(r)).removeRecursively();
    return result;
}
