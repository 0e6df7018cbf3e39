#pragma once

#include "Drawing/SnowPainter.h"

#include <QImage>
#include <QPoint>
#include <QPointF>

#include <array>
#include <vector>

class QPainter;

// The flakes' discs drawn once as small device-pixel images, so that a frame of snow only copies
// them. A flake's images are drawn again only when its radius, the device scale or where its centre
// falls inside a device pixel changes: flakes on whole points of a page laid on whole pixels keep
// theirs. The copies give the pixels of SnowPainter::paintFlake; a device that rotates or shears
// gets that painter itself.
class FlakeSprites final {
public:
    // Flake number `index` (0 to flakeCount − 1) at `at`, with its fade factor.
    void paint(QPainter &painter, int index, const SnowPainter::Flake &flake, QPointF at, double visible);

    // One disc drawn once.
    struct Look {
        QImage image;
        QPoint origin; // its top-left corner from the whole pixel that holds the flake's centre
    };

private:
    struct Sprite {
        double radius = -1;
        double scale = 0;
        QPointF fraction; // the centre's place inside its device pixel
        std::array<Look, 2> discs;
    };

    const Sprite &sprite(int index, const SnowPainter::Flake &flake, double scale, QPointF fraction);

    std::vector<Sprite> m_sprites;
};
