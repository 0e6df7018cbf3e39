// photo_folder FOLDER [GIFTS]: fills FOLDER (a scratch folder, as HOLLYQUILL_DOSSIER names one) with a
// list of GIFTS gifts (60 by default), each with its own 1400 × 1050 photograph, and opens it there.
#include "BenchPhotos.h"

#include <QCoreApplication>
#include <QDir>

#include <iostream>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2 || args.at(1).startsWith(u'-')) {
        std::cerr << "photo_folder FOLDER [GIFTS]\n";
        return 2;
    }
    const int gifts = args.size() > 2 ? args.at(2).toInt() : 60;
    if (gifts < 0 || !QDir().mkpath(args.at(1))) {
        std::cerr << "photo_folder: nothing to make\n";
        return 2;
    }
    const WishList list = BenchPhotos::fillScratchFolder(args.at(1), gifts);
    std::cout << list.items.size() << " photographs in " << args.at(1).toStdString() << "\n";
    return 0;
}
