// The four papers as the window shows them (fold 30) at ×2, and the style tiles.
#include "Drawing/PainterKit.h"
#include "Drawing/PaperPainter.h"
#include "Drawing/PaperSwatch.h"
#include "Plates.h"

#include <QPainter>

std::vector<Plate> paperPlates()
{
    std::vector<Plate> plates;
    for (PaperStyle style : allPaperStyles()) {
        plates.push_back({QStringLiteral("paper-%1.png").arg(toString(style)), [style] {
                              return renderPlate(QSizeF(600, 848), 2, Qt::transparent, [style](QPainter &p) {
                                  PaperPainter::paint(p, style, QSizeF(600, 848), 30);
                              });
                          }});
    }
    plates.push_back({QStringLiteral("swatches.png"), [] {
                          // Each style unselected above and selected below, as the settings show them.
                          return renderPlate(QSizeF(380, 220), 3, QColor(236, 236, 236), [](QPainter &p) {
                              const QFont caption = PainterKit::pixelFont(QFont(), 10, *p.device());
                              for (int row = 0; row < 2; ++row) {
                                  double x = 14;
                                  for (PaperStyle style : allPaperStyles()) {
                                      const QSizeF stack = PaperSwatch::stackSize(style, caption, *p.device());
                                      PainterKit::Saved saved(p);
                                      p.translate(x, 16 + row * 104);
                                      const bool selected = row == 1;
                                      PaperSwatch::paint(p, style, selected, selected ? PaperSwatch::selectedScale : 1,
                                                         caption, QColor(0, 0, 0, 216));
                                      x += stack.width() + 16;
                                  }
                              }
                          });
                      }});
    return plates;
}
