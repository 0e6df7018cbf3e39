// The twelve stickers at three sizes on the school paper, and at one size on nothing.
#include "Drawing/PaperPainter.h"
#include "Drawing/StickerGlyph.h"
#include "Plates.h"

#include <QPainter>

std::vector<Plate> stickerPlates()
{
    std::vector<Plate> plates;
    plates.push_back({QStringLiteral("stickers.png"), [] {
                          return renderPlate(QSizeF(12 * 100, 230), 2, Qt::transparent, [](QPainter &p) {
                              PaperPainter::paint(p, PaperStyle::seyes, QSizeF(1200, 848), 0);
                              const double sides[] = {24, 48, 96};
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
                          return renderPlate(QSizeF(12 * 46, 46), 3, Qt::transparent, [](QPainter &p) {
                              int column = 0;
                              for (StickerKind kind : allStickerKinds())
                                  StickerGlyph::paint(p, kind, QPointF(23 + 46 * column++, 23), 32);
                          });
                      }});
    return plates;
}
