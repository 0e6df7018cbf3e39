#pragma once

#include "Model/Storage.h"
#include "Model/WishList.h"

#include <QByteArray>
#include <QString>

// Sheets of photographs as a camera gives them: every gift with a JPEG picture of its own.
namespace BenchPhotos {

// A photograph-like picture: soft gradients with fine grain and a bright oval, so that its JPEG is of a
// real size; the same for the same seed.
QByteArray photoJPEG(int width, int height, int seed);

// A list of that many gifts (80-point cuts, short captions), each named after its own 1400 × 1050 JPEG.
WishList photographList(int gifts);

// The list saved in storage with its pictures; not opened.
WishList savePhotographList(Storage &storage, int gifts);

// A scratch folder (as HOLLYQUILL_DOSSIER names one) whose open list is a photograph list of that size.
WishList fillScratchFolder(const QString &folder, int gifts);

} // namespace BenchPhotos
