// The four papers as the window shows them (fold 30) at ×2, and the style tiles.
#include "Drawing/FoldFlapPainter.h"
#include "Drawing/PaperLook.h"
#include "Drawing/PainterKit.h"
#include "Drawing/PaperPainter.h"
#include "Drawing/PaperSwatch.h"
#include "Plates.h"

#include <QPainter>

// Prepares one plate per paper style, then two contact sheets that show the styles side by side:
// the swatches and the folded corners. Painting is deferred to the functions stored in the plates,
// which capture the style by value because they run after the loop has ended. In the contact
// sheets each cell is placed from the plate's origin, so the painter state has to be restored
// between cells.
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
                              // The font is sized for the device being painted on, so it is made
                              // inside the function, where that device exists. The same font
                              // serves to measure and to paint.
                              const QFont caption = PainterKit::pixelFont(QFont(), 10, *p.device());
                              for (int row = 0; row < 2; ++row) {
                                  // Starts again at the left margin for each row, so both rows
                                  // list the styles in the same order.
                                  double x = 14;
                                  for (PaperStyle style : allPaperStyles()) {
                                      const QSizeF stack = PaperSwatch::stackSize(style, caption, *p.device());
                                      // Undoes the translation at the end of each pass. Without it
                                      // the offsets would add up, since x is already measured from
                                      // the plate's left edge.
                                      PainterKit::Saved saved(p);
                                      p.translate(x, 16 + row * 104);
                                      const bool selected = row == 1;
                                      PaperSwatch::paint(p, style, selected, selected ? PaperSwatch::selectedScale : 1,
                                                         caption, QColor(0, 0, 0, 216));
                                      // Advances by the measured width because it depends on the
                                      // style and its caption; a fixed step could make neighbours
                                      // overlap.
                                      x += stack.width() + 16;
                                  }
                              }
                          });
                      }});
    plates.push_back({QStringLiteral("corner-folds.png"), [] {
                          // Each paper's bottom-right corner with its flap, at rest above and under the pointer
                          // below (×1.12 about the square's top-left).
                          return renderPlate(QSizeF(4 * 90, 2 * 90), 3, QColor(236, 236, 236), [](QPainter &p) {
                              // One column of 90 per style. The plate is four columns wide, so a
                              // fifth style would fall outside it unless the size above is changed
                              // too.
                              int column = 0;
                              for (PaperStyle style : allPaperStyles()) {
                                  for (int row = 0; row < 2; ++row) {
                                      PainterKit::Saved saved(p);
                                      // Brings the paper's point (530, 778), the top-left of its
                                      // last 70 × 70 square, to 10 units inside the cell. In
                                      // column 1, row 0 it lands at (100, 10).
                                      p.translate(column * 90 + 10 - 530, row * 90 + 10 - 778);
                                      // Set after the translation, hence in paper coordinates. It
                                      // keeps the rest of the full-size sheet from covering the
                                      // other cells.
                                      p.setClipRect(QRectF(530, 778, 70, 70));
                                      PaperPainter::paint(p, style, QSizeF(600, 848), 30);
                                      // Moves the origin to the top-left of the 30-unit fold, 600
                                      // - 30 and 848 - 30, so that the scaling grows the flap from
                                      // that corner.
                                      p.translate(570, 818);
                                      p.scale(1 + 0.12 * row, 1 + 0.12 * row);
                                      // The clip ends at the paper's edge, but under the pointer
                                      // the flap is 33.6 wide and goes 3.6 past it, so clipping is
                                      // lifted before it is painted.
                                      p.setClipping(false);
                                      FoldFlapPainter::paint(p, QRectF(0, 0, 30, 30),
                                                             PaperLook::backColor(style).toQColor(),
                                                             FoldFlapPainter::shadow(row));
                                  }
                                  ++column;
                              }
                          });
                      }});
    return plates;
}
