// Each tape look at three widths, torn by three gift ids, on the school paper.
#include "Drawing/PaperPainter.h"
#include "Drawing/TapePlacement.h"
#include "Drawing/TapeView.h"
#include "Plates.h"

#include <QPainter>
#include <QUuid>

// Makes one plate for each style that allTapeStyles returns, named after the style, with three
// strips of growing width one under the other. Each strip's seed comes from a fixed id, so it
// stays the same from run to run.
std::vector<Plate> tapePlates()
{
    std::vector<Plate> plates;
    for (TapeStyle style : allTapeStyles()) {
        // The style is captured by value because the plate is rendered after this loop has ended.
        plates.push_back({QStringLiteral("tape-%1.png").arg(toString(style)), [style] {
                              return renderPlate(QSizeF(130, 100), 4, Qt::transparent, [style](QPainter &p) {
                                  PaperPainter::paint(p, PaperStyle::seyes, QSizeF(600, 848), 0);
                                  const double widths[] = {46, 70, 92};
                                  for (int i = 0; i < 3; ++i) {
                                      // The loop index becomes the id's last digit, which gives
                                      // each strip its own seed.
                                      const QUuid id = QUuid::fromString(
                                          QStringLiteral("{6f1c2a40-9d3e-4b7a-8c15-2e4f6a8b0c1%1}").arg(i));
                                      p.save();
                                      // Centres each strip on x = 60: a width of 46 starts at 37,
                                      // and 92 starts at 14. The rows start at 14, 42 and 70.
                                      p.translate(14 + (92 - widths[i]) / 2, 14 + i * 28);
                                      TapeView::paint(p, style, TapePlacement::seed(id), QSizeF(widths[i], 19));
                                      p.restore();
                                  }
                              });
                          }});
    }
    return plates;
}
