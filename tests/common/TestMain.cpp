// Shared main of every test program: a private home, an offscreen application object.
#include "TestSupport.h"

#include <QApplication>
#include <QDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

int main(int argc, char **argv)
{
    // Before any thread starts: mounts made by tests stay within this process.
    TestSupport::enterPrivateMounts();
    // No test may touch the real home: everything points into a fresh folder.
    const std::optional<std::string> root = TestSupport::makePrivateHome("hollyquill-test");
    if (!root)
        return 2;
    if (!std::getenv("QT_QPA_PLATFORM"))
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);

    ::testing::InitGoogleTest(&argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Hollyquill"));
    QCoreApplication::setApplicationName(QStringLiteral("Hollyquill"));
    QApplication app(argc, argv);
    const int result = RUN_ALL_TESTS();
    QDir(QString::fromStdString(*root)).removeRecursively();
    return result;
}
