#pragma once

#include <QColor>
#include <QImage>
#include <QSizeF>
#include <QString>

#include <functional>
#include <vector>

class QPainter;

// One picture of the gallery: its file name and how it is drawn.
struct Plate {
    QString file;
    std::function<QImage()> render;
};

// Each painter family adds its plates here.
std::vector<Plate> paperPlates();
std::vector<Plate> tapePlates();
std::vector<Plate> piecePlates();
std::vector<Plate> motionPlates();
std::vector<Plate> sheetTextPlates();
std::vector<Plate> tutorialPlates();
std::vector<Plate> stickerPlates();
std::vector<Plate> popoverPlates();
std::vector<Plate> toolbarPlates();
std::vector<Plate> exportPlates();

// A transparent (or filled) image of size points at the given pixel ratio, drawn by draw.
QImage renderPlate(QSizeF size, double ratio, const QColor &backdrop, const std::function<void(QPainter &)> &draw);
