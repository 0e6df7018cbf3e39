#include "App/Diagnostics.h"
#include "App/Services.h"
#include "App/SheetApp.h"
#include "Support/Langue.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QCoreApplication::setOrganizationName(QStringLiteral("Hollyquill"));
    QCoreApplication::setApplicationName(QStringLiteral("Hollyquill"));
    QApplication app(argc, argv);
    Langue::installerTraduction();
    Services services;
    SheetApp sheet(services);
    Diagnostics::start();
    return app.exec();
}
