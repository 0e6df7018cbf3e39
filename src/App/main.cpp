#include "App/Diagnostics.h"
#include "App/Services.h"
#include "App/SheetWindow.h"
#include "Support/Langue.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QCoreApplication::setOrganizationName(QStringLiteral("Hollyquill"));
    QCoreApplication::setApplicationName(QStringLiteral("Hollyquill"));
    QApplication app(argc, argv);
    Langue::installerTraduction();
    Services services;
    SheetWindow window(services);
    window.show();
    Diagnostics::start();
    return app.exec();
}
