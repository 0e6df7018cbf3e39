#pragma once

#include <QColor>
#include <QRgb>
#include <QString>
#include <cstdint>
#include <vector>

// The look of one magazine letter, drawn afresh from its seed at every drawing.
struct RansomStyle {
    QString font;        // PostScript name, served by FontBook
    double size = 0;     // font size before the sheet scale
    QColor foreground;   // the character
    QColor background;   // the paper scrap
    double rotation = 0; // degrees, clockwise
    double dy = 0;       // vertical shift, down
    double paddingH = 0;
    double paddingTop = 0;
    double paddingBottom = 0;
    bool operator==(const RansomStyle &) const = default;

    struct FontRow {
        QString name;
        double scale; // of the base size 30
    };
    struct Palette {
        QRgb background;
        QRgb foreground;
    };

    // The fixed tables the seed picks from; the row index is what is picked.
    static const std::vector<FontRow> &fonts();
    static const std::vector<Palette> &palettes();

    // Eight draws of one generator: font, colours, size, rotation, dy, the three paddings.
    static RansomStyle make(std::uint64_t seed);
};
