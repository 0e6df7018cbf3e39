// The header (French title, Hebrew greeting, Arabic message) with the signature, a resting gift with
// its caption, and the empty hint, each on its paper at ×2.
#include "Drawing/EmptyHint.h"
#include "Drawing/GiftPainter.h"
#include "Drawing/PaperLook.h"
#include "Drawing/PaperPainter.h"
#include "Drawing/SheetHeader.h"
#include "Drawing/Signature.h"
#include "Plates.h"

#include <QUuid>
#include <QLinearGradient>
#include <QPainter>

namespace {

// Lists three plates that put text on paper: a page header with its signature, a captioned gift,
// and the hint of an empty sheet. Each plate paints its paper first and then takes the ink from
// the same paper style, so the two have to be changed together. Text is laid out before it is
// painted, and the layout is handed to the matching paint call. The lambdas capture nothing and
// build what they need when rendered; the toy picture is drawn only for the gift.
QImage toyPicture()
{
    QImage picture(900, 600, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient backdrop(0, 0, 0, 600);
    backdrop.setColorAt(0, QColor(230, 236, 240));
    backdrop.setColorAt(1, QColor(170, 180, 190));
    p.fillRect(picture.rect(), backdrop);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(40, 90, 170));
    p.drawRoundedRect(QRectF(220, 170, 460, 230), 40, 40);
    p.setBrush(QColor(30, 30, 30));
    p.drawEllipse(QPointF(320, 420), 70, 70);
    p.drawEllipse(QPointF(580, 420), 70, 70);
    return picture;
}

} // namespace

std::vector<Plate> sheetTextPlates()
{
    std::vector<Plate> plates;
    plates.push_back({QStringLiteral("header.png"), [] {
                          // A whole sheet of 600 × 848 points, 1200 × 1696 pixels at ×2.
                          return renderPlate(QSizeF(600, 848), 2, Qt::transparent, [](QPainter &p) {
                              PaperPainter::paint(p, PaperStyle::seyes, QSizeF(600, 848), 0);
                              const QColor ink = PaperLook::ink(PaperStyle::seyes).toQColor();
                              // The three texts mix left-to-right and right-to-left scripts in one
                              // header, and the message is long enough to show how lines are
                              // broken.
                              const SheetHeader::Layout header = SheetHeader::layout(
                                  QStringLiteral("Ma liste pour le Père Noël, année 2025 !"),
                                  QStringLiteral("שלום סבא חג המולד,"),
                                  QStringLiteral("أتمنى لك عيدا سعيدا. هذه قائمتي الصغيرة، أرجو أن تعجبك الهدايا "
                                                 "وأن تصل في الوقت المناسب قبل العيد. شكرا جزيلا لك يا بابا نويل!"),
                                  1);
                              SheetHeader::paint(p, header, ink);
                              // The signature is laid out apart from the header but shares its
                              // ink.
                              Signature::paint(p, Signature::layout(QStringLiteral("Léa"), 1), ink);
                          });
                      }});
    plates.push_back({QStringLiteral("gift-resting.png"), [] {
                          return renderPlate(QSizeF(320, 300), 2, Qt::transparent, [](QPainter &p) {
                              PaperPainter::paint(p, PaperStyle::kraft, QSizeF(320, 300), 0);
                              WishItem item;
                              // A fixed id: the tape's torn ends follow it.
                              item.id = QUuid::fromString(QStringLiteral("{6B1D3C1E-0F52-4E7A-9C21-3D5E8A7B9F10}"));
                              // With the translation below, a gift 200 wide leaves 60 points on
                              // either side of the 320-point plate.
                              item.width = 200;
                              // Width over height of the toy picture, 900 / 600; change it along
                              // with the picture's size.
                              item.imageAspect = 1.5;
                              // Taken as fractions of the 900 × 600 picture, the first corner is
                              // (180, 132) and the third (720, 510). The truck, from (220, 170) to
                              // (680, 490) with its wheels, lies inside the cut.
                              item.cutPolygon = {{0.2, 0.22}, {0.78, 0.24}, {0.8, 0.85}, {0.22, 0.84}};
                              item.rotation = -6;
                              item.title = QStringLiteral("Camion bleu télécommandé avec sa remorque");
                              // As prices are written: a narrow no-break space between the thousands.
                              item.price = QStringLiteral("1\u202F234,90\u00A0€");
                              item.tape = TapeStyle::candyCane;
                              item.tapeAngle = -5;
                              // Passed by address, so it has to live until paintGift returns.
                              const QImage picture = toyPicture();
                              // Moves the gift only: the paper is already painted from the plate's
                              // corner.
                              p.translate(60, 40);
                              paintGift(p, item, &picture, PaperLook::ink(PaperStyle::kraft).toQColor(), 1,
                                        GiftPose::resting());
                          });
                      }});
    plates.push_back({QStringLiteral("empty-hint.png"), [] {
                          return renderPlate(QSizeF(600, 848), 2, Qt::transparent, [](QPainter &p) {
                              PaperPainter::paint(p, PaperStyle::journal, QSizeF(600, 848), 0);
                              EmptyHint::paint(p, EmptyHint::layout(1), PaperLook::ink(PaperStyle::journal).toQColor());
                          });
                      }});
    return plates;
}
