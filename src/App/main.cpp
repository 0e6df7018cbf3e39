#include "App/Diagnostics.h"
#include "App/Services.h"
#include "Support/Langue.h"

#include <QApplication>
#include <QTextStream>

int main(int argc, char **argv)
{
    QCoreApplication::setOrganizationName(QStringLiteral("Hollyquill"));
    QCoreApplication::setApplicationName(QStringLiteral("Hollyquill"));
    QApplication app(argc, argv);
    Langue::installerTraduction();
    Services services;
    Diagnostics::start();
    // The sheet window is not built yet: the services start and the program ends.
    QTextStream(stderr) << Langue::texte(QStringLiteral("Hollyquill"))
                        << ": la feuille n'est pas encore là.\n";
    return 0;
}
