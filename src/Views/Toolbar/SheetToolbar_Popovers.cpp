// The tool bar's three popovers and its capsule.
#include "Drawing/Layer.h"
#include "Drawing/PainterKit.h"
#include "Model/ListCoding.h"
#include "Model/ListStore.h"
#include "Support/Langue.h"
#include "Views/Shared/SheetContext.h"
#include "Views/Toolbar/SheetToolbar.h"
#include "Views/Toolbar/ToolItem.h"

#include <QAction>
#include <QPainter>

namespace {

// Both tables are indexed by slot(), so their entries must stay in the order of ToolbarPopover's
// values: 0 is the sticker sheet, 1 the settings, 2 the lists.
const char *const journalOpened[] = {"planche de gommettes ouverte", "réglages de la feuille ouverts", "mes listes ouvertes"};
const char *const journalClosed[] = {"planche de gommettes fermée", "réglages de la feuille fermés", "mes listes fermées"};

const Layer::Shadow barShadow{QColor::fromRgbF(0, 0, 0, 0.22f), 10, QPointF(0, 4)};
// Comes to 16. The 10 repeats the figure in barShadow, so the two must change together or the
// shadow is cut at the item's edge.
constexpr double shadowReach = 1.5 * 10 + 1; // three standard deviations, and a pixel

std::size_t slot(ToolbarPopover which)
{
    return std::size_t(which);
}

} // namespace

bool SheetToolbar::isShown(ToolbarPopover which) const
{
    return m_shown[slot(which)];
}

bool SheetToolbar::popoverOpen() const
{
    return m_shown[0] || m_shown[1] || m_shown[2];
}

// The flag in m_shown is the truth here and the popup follows it. Asking for the state already
// held does nothing, so each real change gives one journal line at most and one signal.
void SheetToolbar::setShown(ToolbarPopover which, bool shown)
{
    const std::size_t i = slot(which);
    if (m_shown[i] == shown)
        return;
    if (shown) {
        // The popup is made on its first opening and kept for later ones. If there is no factory,
        // or it gives nothing, the flag stays down and no signal goes out.
        if (!m_popups[i] && m_makePopup)
            m_popups[i] = m_makePopup(which, callsFor(which));
        if (!m_popups[i])
            return;
        m_shown[i] = true;
        // Set before open(), so that a closing the popup starts by itself also reaches the bar.
        m_popups[i]->closed = [this, which] { popupClosed(which); };
        m_popups[i]->open(popoverTool(which)->globalRect());
        if (m_context.journal)
            m_context.journal(QString::fromUtf8(journalOpened[i]));
    } else {
        m_shown[i] = false;
        if (m_popups[i])
            m_popups[i]->close(); // its closed() finds the flag already down
        if (m_context.journal)
            m_context.journal(QString::fromUtf8(journalClosed[i]));
    }
    // Carries whether at least one popover is open, not which one changed.
    emit popoverOpenChanged(popoverOpen());
}

// Runs on every closing of a popup. When setShown() started it, the flag is already down and this
// returns; otherwise this does the journal line and the signal.
void SheetToolbar::popupClosed(ToolbarPopover which)
{
    const std::size_t i = slot(which);
    if (!m_shown[i])
        return;
    m_shown[i] = false;
    if (m_context.journal)
        m_context.journal(QString::fromUtf8(journalClosed[i]));
    emit popoverOpenChanged(popoverOpen());
}

ToolbarPopupCalls SheetToolbar::callsFor(ToolbarPopover which)
{
    ToolbarPopupCalls calls;
    calls.close = [this, which] { setShown(which, false); };
    calls.newList = [this, which] {
        // The popover goes down before the action is triggered, so whatever the action opens does
        // not meet it.
        setShown(which, false);
        if (m_actions.newList)
            m_actions.newList->trigger();
    };
    calls.pick = [this](StickerKind kind) {
        ListStore &store = m_context.store;
        // A list file holding more would be refused.
        if (store.list().stickers.size() >= ListCoding::Limits::sheetStickers) {
            store.showToast(Langue::texte(QStringLiteral(
                "Ta feuille est pleine de gommettes ! Enlève-en une pour en coller une autre.")));
            return;
        }
        store.addSticker(kind);
    };
    return calls;
}

QRectF SheetToolbar::boundingRect() const
{
    return QRectF(QPointF(0, 0), size());
}

// Nothing to draw here: the capsule is a child item that paints itself.
void SheetToolbar::paint(QPainter *, const QStyleOptionGraphicsItem *, QWidget *)
{
}

namespace ToolbarKit {

// The capsule with its outline, shadow and dividers, drawn once per pixel ratio.
class Capsule final : public QGraphicsItem {
public:
    Capsule(QSizeF size, std::vector<double> dividersX, QGraphicsItem *parent)
        : QGraphicsItem(parent), m_size(size), m_dividersX(std::move(dividersX))
    {
        // Behind the siblings that keep the default z of 0, whatever order they were added in.
        setZValue(-1);
        setAcceptedMouseButtons(Qt::NoButton);
    }

    QRectF boundingRect() const override
    {
        // The offset is added at the bottom only, since the shadow falls downwards: a 300 × 44
        // capsule gets bounds of 332 × 80, with 16 above and 20 below.
        return QRectF(QPointF(0, 0), m_size)
            .adjusted(-shadowReach, -shadowReach, shadowReach, shadowReach + barShadow.offset.y());
    }

    void paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *) override
    {
        const double ratio = painter->device() ? std::clamp(painter->device()->devicePixelRatioF(), 1.0, 8.0) : 1.0;
        // m_size and the dividers never change after construction, so only another pixel ratio
        // makes the picture stale.
        if (m_pixmap.isNull() || m_pixmap.devicePixelRatio() != ratio)
            m_pixmap = draw(ratio);
        painter->drawPixmap(boundingRect().topLeft(), m_pixmap);
    }

private:
    QPixmap draw(double ratio) const
    {
        const QRectF bounds = boundingRect();
        QImage image((bounds.size() * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(ratio);
        image.fill(Qt::transparent);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        // Puts the capsule's own origin 16 units inside the image, leaving room for the shadow on
        // the left and top.
        p.translate(-bounds.topLeft());
        const QRectF rect(QPointF(0, 0), m_size);
        const QPainterPath shape = PainterKit::continuousRoundedRect(rect, rect.height() / 2);
        Layer::paint(p, rect, 1, barShadow, [&](QPainter &inner) {
            // No blur behind on this platform: a light translucent fill stands for the material.
            inner.fillPath(shape, QColor(248, 246, 243, 224));
        });
        // Inset by half the 0.5 pen, so the outline stays wholly inside the fill.
        const QRectF inset = rect.adjusted(0.25, 0.25, -0.25, -0.25);
        p.strokePath(PainterKit::continuousRoundedRect(inset, inset.height() / 2),
                     PainterKit::pen(QColor::fromRgbF(1, 1, 1, 0.35f), 0.5));
        for (double x : m_dividersX)
            p.fillRect(QRectF(x - 0.5, rect.center().y() - 9, 1, 18), QColor(0, 0, 0, 40));
        p.end();
        return QPixmap::fromImage(image);
    }

    QSizeF m_size;
    std::vector<double> m_dividersX;
    QPixmap m_pixmap;
};

} // namespace ToolbarKit

void SheetToolbar::addCapsule()
{
    // The parent item owns the capsule. It copies size() and m_dividersX as they stand, so both
    // must be final before this call.
    new ToolbarKit::Capsule(size(), m_dividersX, this);
}
