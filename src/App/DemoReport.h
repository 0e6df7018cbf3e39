#pragma once

#include "Import/ImageIntake.h"
#include "Model/WishList.h"

#include <QString>
#include <QStringList>

// The demonstration's inputs and report lines, as plain functions.
namespace DemoReport {

// The prefix of every report line on standard output.
QString stdoutPrefix();

// The picture paths of HOLLYQUILL_DEMO_IMAGES: split on ':', empty pieces dropped.
QStringList picturePaths(const QString &variable);

// Title and price read from a picture's file name: the name without its extension split on "__";
// the title is the first piece when not empty, the price the second whenever it exists.
ImageIntake::Hints hintsFrom(const QString &path);

// value with that many decimals and a dot, in every locale; halves round to even like printf.
QString fixed(double value, int decimals);

// "• title price : N points de découpe, cadre W×H, w×h sur la feuille".
QString giftLine(const WishItem &item);

} // namespace DemoReport
