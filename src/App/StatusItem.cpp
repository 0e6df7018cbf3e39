#include "App/StatusItem.h"

#include <QCursor>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QSystemTrayIcon>

namespace {

// Panels may not recolour a tray icon: this red differs by about 3.8:1 from a near-black panel and
// from a near-white one alike.
const QColor red(0xe2, 0x3a, 0x4e);
const QColor gold(0xf2, 0xc9, 0x4c);

QPainterPath rounded(const QRectF &rect, qreal radius)
{
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

QPainterPath loop(QPointF centre, qreal rx, qreal ry, qreal degrees)
{
    QPainterPath path;
    path.addEllipse(QPointF(0, 0), rx, ry);
    return (QTransform().rotate(degrees) * QTransform::fromTranslate(centre.x(), centre.y())).map(path);
}

// The gift on a 24-unit grid: lid and box in red, a gold ribbon down the middle, a bow on top.
void paintGift(QPainter &painter)
{
    QPainterPath body = rounded({2.5, 8, 19, 4.6}, 1).united(rounded({4, 13.4, 16, 8.6}, 1));
    for (const qreal side : {-1.0, 1.0})
        body = body.united(loop({12 + side * 3.2, 5.6}, 3.3, 2.1, side * -28));
    painter.fillPath(body, red);
    painter.fillPath(rounded({10.9, 8, 2.2, 14}, 0.3), gold);
    painter.fillPath(loop({12, 6.9}, 1.5, 1.5, 0), gold);
}

} // namespace

StatusItem::StatusItem(std::unique_ptr<QMenu> menu, QObject *parent)
    : QObject(parent), m_menu(std::move(menu)), m_tray(new QSystemTrayIcon(this))
{
    m_tray->setIcon(giftIcon());
    m_tray->setToolTip(QStringLiteral("Hollyquill"));
    m_tray->setContextMenu(m_menu.get());
    connect(m_tray, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger && m_menu)
            m_menu->popup(QCursor::pos());
    });
    if (QSystemTrayIcon::isSystemTrayAvailable())
        m_tray->show();
}

StatusItem::~StatusItem()
{
    // The tray lets go of the menu before the menu goes.
    m_tray->setContextMenu(nullptr);
    delete m_tray;
}

bool StatusItem::isShown() const
{
    return m_tray->isVisible();
}

std::optional<QRect> StatusItem::anchor() const
{
    const QRect where = m_tray->geometry();
    if (!isShown() || !where.isValid())
        return std::nullopt;
    return where;
}

QIcon StatusItem::giftIcon()
{
    QIcon icon;
    for (const int side : {16, 22, 24, 32, 48, 64}) {
        QPixmap pixmap(side, side);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(side / 24.0, side / 24.0);
        paintGift(painter);
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}
