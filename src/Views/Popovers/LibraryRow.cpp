/*
 * Draws one row of the library and turns pointer events into signals that carry a list's id or a
 * kept file's name; the row itself changes no list. The constructor makes the row of a saved list,
 * and setKept, called afterwards, turns it into that of a list kept aside. From then on a
 * non-empty m_kept decides which buttons exist and what a click emits. Hover and press handlers
 * only move flags. Painting reads those flags and the geometry of the buttons, so resizeEvent must
 * have placed the buttons before the texts are measured against them.
 */
#include "Views/Popovers/LibraryRow.h"

#include "Drawing/Layer.h"
#include "Drawing/PainterKit.h"
#include "Drawing/PaperLook.h"
#include "Platform/FontBook.h"
#include "Platform/SymbolBook.h"
#include "Support/Langue.h"
#include "Support/Theme.h"
#include "Views/Popovers/LibraryFormat.h"

#include <QEnterEvent>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>

namespace {

constexpr double padding = 6, spacing = 10, radius = 6;
constexpr double titlePx = 13, captionPx = 10;

QFont systemFont(double px, QFont::Weight weight)
{
    QFont font = FontBook::font(QString(), px);
    font.setWeight(weight);
    return font;
}

QColor secondary(const QWidget &widget)
{
    QColor c = widget.palette().color(QPalette::WindowText);
    c.setAlphaF(0.55f);
    return c;
}

// Draws the symbol at twice its size for sharp screens: 14 gives an image of 28 by 28 pixels. With
// the ratio set before the painter opens, drawing coordinates still run from 0 to 14, and the
// shift by px / 2 moves the path's origin to the middle.
QIcon symbolIcon(const QString &name, double px, const QColor &colour)
{
    const double ratio = 2;
    QImage image(QSize(int(px * ratio), int(px * ratio)), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(SymbolBook::shared().path(name, px).translated(px / 2, px / 2), colour);
    p.end();
    return QIcon(QPixmap::fromImage(image));
}

} // namespace

// The relative date is worked out once, against the now passed in, and does not age while the row
// lives; a new row is needed for a fresh text.
LibraryRow::LibraryRow(const ListShelves::Summary &summary, bool isCurrent, const QDateTime &now, QWidget *parent)
    : QWidget(parent), m_summary(summary), m_current(isCurrent),
      m_date(LibraryFormat::relativeDate(toDateTime(summary.modified), now))
{
    setAttribute(Qt::WA_Hover);
    setFixedHeight(int(rowHeight));
    setCursor(Qt::PointingHandCursor);
    m_trash = new QToolButton(this);
    m_trash->setAutoRaise(true);
    m_trash->setIcon(symbolIcon(QStringLiteral("trash"), 14, palette().color(QPalette::WindowText)));
    m_trash->setIconSize(QSize(14, 14));
    m_trash->setToolTip(Langue::texte(QStringLiteral("Jeter la liste")));
    m_trash->setCursor(Qt::ArrowCursor);
    m_trash->hide();
    connect(m_trash, &QToolButton::clicked, this, [this] { emit deleteRequested(m_summary.id); });
}

// Expects a freshly built row, because it makes its buttons instead of reusing earlier ones. The
// two flags decide separately: neither damaged nor rescued gives "Reprendre" and the cross,
// rescued alone gives "Reprendre", damaged alone gives the cross.
void LibraryRow::setKept(const ListShelves::Kept &kept)
{
    m_kept = kept.file;
    m_damaged = kept.damaged;
    m_current = false;
    m_trash->hide();
    if (!kept.damaged) {
        m_takeBack = new QToolButton(this);
        m_takeBack->setText(Langue::texte(QStringLiteral("Reprendre")));
        m_takeBack->setToolTip(Langue::texte(QStringLiteral("Remettre cette liste dans « Mes listes »")));
        m_takeBack->setCursor(Qt::ArrowCursor);
        connect(m_takeBack, &QToolButton::clicked, this, [this] { emit takeBackRequested(m_kept); });
        // Qt does not show a child added to a parent that is already visible, hence the explicit
        // call.
        m_takeBack->show();
    }
    if (!kept.rescued) {
        m_dismiss = new QToolButton(this);
        m_dismiss->setAutoRaise(true);
        m_dismiss->setIcon(symbolIcon(QStringLiteral("xmark"), 11, palette().color(QPalette::WindowText)));
        m_dismiss->setIconSize(QSize(11, 11));
        m_dismiss->setToolTip(Langue::texte(QStringLiteral("Jeter cette copie")));
        m_dismiss->setCursor(Qt::ArrowCursor);
        connect(m_dismiss, &QToolButton::clicked, this, [this] { emit dismissRequested(m_kept); });
        m_dismiss->show();
    }
    if (m_damaged)
        setCursor(Qt::ArrowCursor);
    // Adding buttons does not resize the row, so the placement is run by hand. The handler ignores
    // its argument, which is why null will do.
    resizeEvent(nullptr);
}

QDateTime LibraryRow::toDateTime(FileSystem::FileTime time)
{
    // The marker for an unknown date becomes an invalid QDateTime, which the constructor passes on
    // to relativeDate as it is.
    if (time == FileSystem::distantPast)
        return {};
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch()).count();
    return QDateTime::fromMSecsSinceEpoch(ms);
}

QString LibraryRow::titleText() const
{
    return m_damaged ? Langue::texte(QStringLiteral("Liste abîmée")) : LibraryFormat::rowTitle(m_summary.title);
}

QString LibraryRow::countText() const
{
    return m_damaged ? QString() : LibraryFormat::count(m_summary.giftCount);
}

void LibraryRow::setMiniature(const std::optional<QImage> &image)
{
    // A null image is stored as none, so painting has a single test to choose between the preview
    // and the scissors.
    m_miniature = image && !image->isNull() ? image : std::nullopt;
    update();
}

QSize LibraryRow::sizeHint() const
{
    // The 28 taken off matches the two side margins of 14 in LibraryView, which leaves 272 of the
    // 300.
    return QSize(int(LibraryFormat::width - 28), int(rowHeight));
}

void LibraryRow::setHovering(bool hovering)
{
    if (hovering == m_hovering)
        return;
    m_hovering = hovering;
    // The trash belongs to saved lists other than the open one. It is a child of the row, so
    // moving the pointer onto it does not count as leaving, and it stays visible under the
    // pointer.
    m_trash->setVisible(hovering && !m_current && m_kept.isEmpty());
    update();
}

void LibraryRow::enterEvent(QEnterEvent *)
{
    setHovering(true);
}

void LibraryRow::leaveEvent(QEvent *)
{
    setHovering(false);
}

void LibraryRow::mousePressEvent(QMouseEvent *event)
{
    // Pressing another button clears the flag, so only a left press can begin a click.
    m_pressed = event->button() == Qt::LeftButton;
}

void LibraryRow::mouseReleaseEvent(QMouseEvent *event)
{
    // A click needs its press and its release on the row: dragging out before letting go cancels
    // it. Presses on the child buttons are taken by them and do not reach this handler.
    const bool click = m_pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    // Reset before the signals, after which no member is touched, as their receivers may rebuild
    // the list of rows.
    m_pressed = false;
    if (click && m_damaged)
        return;
    if (click && !m_kept.isEmpty())
        emit takeBackRequested(m_kept);
    else if (click)
        emit openRequested(m_summary.id);
}

// The buttons at the end, from the right: the trash or the cross, then "Reprendre".
void LibraryRow::resizeEvent(QResizeEvent *)
{
    int right = width() - int(padding);
    // The trash is placed even while hidden, so it is in position when hovering shows it. Buttons
    // that setKept did not make are null and take no room. In a row 272 wide, a cross 22 wide
    // spans 244 to 266 and "Reprendre" ends at 242; without a cross, "Reprendre" ends at 266.
    for (QToolButton *button : {m_kept.isEmpty() ? m_trash : m_dismiss, m_takeBack}) {
        if (!button)
            continue;
        const QSize hint = button->sizeHint();
        button->setGeometry(right - hint.width(), (height() - hint.height()) / 2, hint.width(), hint.height());
        right -= hint.width() + 2;
    }
}

void LibraryRow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF frame{QPointF(), QSizeF(size())};
    QColor back = Qt::transparent;
    // The open list keeps its green tint under the pointer: hovering is looked at only for the
    // other rows.
    if (m_current)
        back = Color::festiveGreen.toQColor(0.1);
    else if (m_hovering) {
        back = palette().color(QPalette::WindowText);
        back.setAlphaF(0.06f);
    }
    if (back.alpha() > 0)
        painter.fillPath(PainterKit::continuousRoundedRect(frame, radius), back);
    // In a row 58 high the miniature of 34 by 46 lies at 6, 6, so it ends at 40 and the texts
    // start at 50.
    const QRectF box(QPointF(padding, (frame.height() - miniatureSize.height()) / 2), miniatureSize);
    paintMiniature(painter, box);
    // From here, right is the edge the texts must not cross; each case below moves it left by what
    // stands at the end of the row.
    double right = frame.width() - padding;
    if (m_current) {
        const QFont font = systemFont(captionPx, QFont::Bold);
        const QString open = Langue::texteEntier(QStringLiteral("Ouverte"));
        const double w = QFontMetricsF(font).horizontalAdvance(open);
        painter.setFont(font);
        painter.setPen(Color::festiveGreen.toQColor());
        painter.drawText(QRectF(right - w, 0, w, frame.height()), Qt::AlignVCenter | Qt::AlignRight, open);
        right -= w;
    } else if (m_takeBack || m_dismiss) {
        // When both buttons exist, "Reprendre" is the leftmost, so its left edge is the limit; the
        // cross counts only when it is alone.
        right = (m_takeBack ? m_takeBack : m_dismiss)->geometry().left();
    } else if (m_hovering) {
        // The title and date get shorter as the trash appears, and take the full width again when
        // it goes.
        right = m_trash->geometry().left();
    }
    paintTexts(painter, box.right() + spacing, right - 4);
}

void LibraryRow::paintMiniature(QPainter &painter, const QRectF &box) const
{
    const QPainterPath shape = PainterKit::continuousRoundedRect(box, 3);
    const QColor back = PaperLook::backColor(m_summary.paper).toQColor();
    Layer::paint(painter, box, 1, Layer::Shadow{QColor::fromRgbF(0, 0, 0, 0.15f), 1.5, QPointF(0, 1)},
                 [&](QPainter &p) {
                     p.setRenderHint(QPainter::Antialiasing);
                     p.fillPath(shape, back);
                 });
    painter.strokePath(shape, PainterKit::pen(QColor::fromRgbF(0, 0, 0, 0.12f), 0.5, Qt::FlatCap));
    if (m_miniature) {
        // A margin of 4 leaves 26 by 38 for the preview. An image of 160 by 160 is scaled to 26 by
        // 26 and centred, with 6 free above and below.
        const QRectF inner = box.adjusted(4, 4, -4, -4);
        QSizeF fitted = m_miniature->size();
        fitted.scale(inner.size(), Qt::KeepAspectRatio);
        const QRectF target(inner.center() - QPointF(fitted.width() / 2, fitted.height() / 2), fitted);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(target, *m_miniature);
        return;
    }
    const QPainterPath scissors = SymbolBook::shared().path(QStringLiteral("scissors"), 12);
    painter.fillPath(scissors.translated(box.center()), PaperLook::ink(m_summary.paper).toQColor(0.5));
}

void LibraryRow::paintTexts(QPainter &painter, double left, double right) const
{
    // Wide buttons could leave less than nothing, and a negative width must not reach the eliding
    // or the rectangles.
    const double width = std::max(0.0, right - left);
    const QFont title = systemFont(titlePx, m_current ? QFont::Bold : QFont::Medium);
    const QFont caption = systemFont(captionPx, QFont::Normal);
    const QFontMetricsF titleMetrics(title), captionMetrics(caption);
    // The two lines are centred as one block. With heights of 16 and 12 the block is 30, so in a
    // row of 58 the title starts at 14 and the caption at 32.
    const double block = titleMetrics.height() + 2 + captionMetrics.height();
    double y = (this->height() - block) / 2;
    painter.setFont(title);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(QRectF(left, y, width, titleMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     titleMetrics.elidedText(titleText(), Qt::ElideRight, width));
    y += titleMetrics.height() + 2;
    const QColor grey = secondary(*this);
    painter.setFont(caption);
    painter.setPen(grey);
    if (m_damaged) { // no gifts to count: the date alone
        painter.drawText(QRectF(left, y, width, captionMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                         captionMetrics.elidedText(m_date, Qt::ElideRight, width));
        return;
    }
    const double icon = captionPx;
    painter.fillPath(SymbolBook::shared().path(QStringLiteral("gift.fill"), icon)
                         .translated(left + icon / 2, y + captionMetrics.height() / 2),
                     grey);
    const QString count = countText();
    const double countLeft = left + icon + 3;
    // The count is drawn whole; the date after it gets what remains and is the part cut short.
    // With left at 50, the count starts at 63, and if it is 8 wide the date starts at 77.
    painter.drawText(QRectF(countLeft, y, width, captionMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter, count);
    const double dateLeft = countLeft + captionMetrics.horizontalAdvance(count) + 6;
    painter.drawText(QRectF(dateLeft, y, std::max(0.0, right - dateLeft), captionMetrics.height()),
                     Qt::AlignLeft | Qt::AlignVCenter,
                     captionMetrics.elidedText(m_date, Qt::ElideRight, std::max(0.0, right - dateLeft)));
}
