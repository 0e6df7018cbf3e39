// The twelve stickers at three sizes on the school paper, and at one size on nothing.
#include "Drawing/PaperPainter.h"
#include "Drawing/StickerGlyph.h"
#include "Plates.h"
#include "Views/Motion/FrameClock.h"
#include "Views/Sticker/StickerPalette.h"

#include <QCoreApplication>
#include <QEnterEvent>
#include <QPainter>

// Draws the stickers in a grid on paper, in a single row on a transparent ground, and in the
// palette widget with one tile hovered. The first two plates walk allStickerKinds and give each
// kind a column; their widths are written for twelve kinds, so a thirteenth would fall outside the
// image. The palette plate runs on a clock moved by hand, so its hover is sent first and the clock
// advanced before the picture is taken.
std::vector<Plate> stickerPlates()
{
    std::vector<Plate> plates;
    plates.push_back({QStringLiteral("stickers.png"), [] {
                          return renderPlate(QSizeF(12 * 100, 230), 2, Qt::transparent, [](QPainter &p) {
                              // 1200 wide instead of the usual 600, so that the paper reaches
                              // under all twelve columns.
                              PaperPainter::paint(p, PaperStyle::seyes, QSizeF(1200, 848), 0);
                              const double sides[] = {24, 48, 96};
                              // The middles of the rows, spaced to fit the sides above: 24 around
                              // 22 spans 10 to 34, 48 around 70 spans 46 to 94, and 96 around 160
                              // spans 112 to 208, within the height of 230.
                              const double rows[] = {22, 70, 160};
                              int column = 0;
                              for (StickerKind kind : allStickerKinds()) {
                                  for (int i = 0; i < 3; ++i)
                                      StickerGlyph::paint(p, kind, QPointF(50 + 100 * column, rows[i]), sides[i]);
                                  ++column;
                              }
                          });
                      }});
    plates.push_back({QStringLiteral("stickers-clear.png"), [] {
                          // Cells of 46 points with stickers of 32, which leaves 7 around each.
                          return renderPlate(QSizeF(12 * 46, 46), 3, Qt::transparent, [](QPainter &p) {
                              int column = 0;
                              for (StickerKind kind : allStickerKinds())
                                  StickerGlyph::paint(p, kind, QPointF(23 + 46 * column++, 23), 32);
                          });
                      }});
    plates.push_back({QStringLiteral("sticker-palette.png"), [] {
                          ManualFrameClock clock;
                          StickerPalette palette(clock, {});
                          // Fixed colours, so the plate does not follow the palette of the machine
                          // it is rendered on.
                          QPalette light = palette.palette();
                          light.setColor(QPalette::Window, QColor(246, 244, 240));
                          light.setColor(QPalette::WindowText, QColor(30, 30, 30));
                          palette.setPalette(light);
                          palette.setAutoFillBackground(true);
                          // No layout or window gives the widget its size here, so it is set
                          // before the grab.
                          palette.adjustSize();
                          QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5)); // one tile under the pointer
                          // Delivered at once, so the tile has handled the hover before the clock
                          // moves.
                          QCoreApplication::sendEvent(palette.tiles()[3], &enter);
                          clock.advance(1);
                          QImage image = palette.grab().toImage();
                          return image;
                      }});
    return plates;
}
